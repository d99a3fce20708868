// SPDX-License-Identifier: MIT
#include "cli/sensor/sources/relay_protocol.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "cli/common/printable.h"
#include "cli/sensor/sources/night_light.h"

namespace mirrowen_cli {

namespace {

constexpr char kTag[] = "night-light";
constexpr char kVersion[] = "1";
constexpr std::size_t kFields = 7;

bool SendableByte(char c) { return c >= 0x20 && c <= 0x7E; }

std::string Sendable(const std::string& text) {
    std::string out = text.substr(0, kRelayTextLimit);
    for (char& c : out) {
        if (!SendableByte(c)) {
            c = '?';
        }
    }
    return out;
}

bool SendableText(std::string_view text) {
    if (text.size() > kRelayTextLimit) {
        return false;
    }
    for (char c : text) {
        if (!SendableByte(c)) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos || fields.size() > kFields) {
            return fields;
        }
        start = tab + 1;
    }
}

template <typename Number>
bool ReadNumber(std::string_view text, Number* value) {
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, *value);
    return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

}  // namespace

std::string FormatRelayLine(const RelayedLight& light) {
    std::ostringstream line;
    line << kTag << '\t' << kVersion << '\t' << light.interval << '\t' << Sendable(light.device)
         << '\t' << (light.valid ? 1 : 0) << '\t' << (light.valid ? light.kelvin : 0) << '\t'
         << Sendable(light.reads) << '\n';
    return line.str();
}

bool ParseRelayLine(std::string_view line, RelayedLight* light, std::string* why) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields[0] != kTag) {
        *why = "not a night-light line";
        return false;
    }
    if (fields.size() < 2 || fields[1] != kVersion) {
        *why = "protocol version " +
               Quoted(fields.size() < 2 ? std::string_view() : fields[1].substr(0, 16)) +
               " not understood (this service takes 1)";
        return false;
    }
    if (fields.size() != kFields) {
        *why = "a line of version 1 has 7 fields";
        return false;
    }
    RelayedLight read;
    if (!ReadNumber(fields[2], &read.interval) ||
        !(read.interval >= 0.05 && read.interval <= 3600.0)) {
        *why = "the interval is not a number of seconds from 0.05 to 3600";
        return false;
    }
    if (!SendableText(fields[3]) || !SendableText(fields[6])) {
        *why = "the texts must be printable ASCII of at most 96 bytes";
        return false;
    }
    read.device = std::string(fields[3]);
    read.reads = std::string(fields[6]);
    if (fields[4] != "0" && fields[4] != "1") {
        *why = "the valid field must be 0 or 1";
        return false;
    }
    read.valid = fields[4] == "1";
    if (!ReadNumber(fields[5], &read.kelvin)) {
        *why = "the kelvin field is not a whole number";
        return false;
    }
    if (read.valid && (read.device.empty() || read.kelvin < kNightLightLowestKelvin ||
                       read.kelvin > kNightLightHighestKelvin)) {
        *why = "a reading needs a device and 1000 to 10000 K";
        return false;
    }
    if (!read.valid) {
        read.kelvin = 0;
    }
    *light = read;
    return true;
}

std::string FormatRelayAnswer(const std::string& refusal) {
    if (refusal.empty()) {
        return "ok\n";
    }
    return "refused: " + Sendable(refusal) + "\n";
}

}  // namespace mirrowen_cli
