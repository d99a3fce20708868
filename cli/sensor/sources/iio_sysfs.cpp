// SPDX-License-Identifier: MIT
#include "cli/sensor/sources/iio_sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mirrowen_cli {

namespace {

constexpr char kEntryPrefix[] = "iio:device";
// Directory entries read at most, whatever else the folder holds.
constexpr std::size_t kMaxFolderEntries = 4096;
constexpr std::size_t kMaxDigits = 18;

// Full scales taken for a raw count whose type is not given: 15, 16, 24,
// 31 and 32 bits.
constexpr std::uint64_t kCommonFullScales[] = {0x7FFF, 0xFFFF, 0xFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};

// The directory-flags every folder is opened with: a FIFO in its place
// fails at once instead of blocking.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

bool EntryNumber(const char* name, std::uint32_t* number) {
    const std::size_t prefix = sizeof kEntryPrefix - 1;
    if (std::strncmp(name, kEntryPrefix, prefix) != 0) {
        return false;
    }
    const char* digits = name + prefix;
    const std::size_t count = std::strlen(digits);
    if (count == 0 || count > 9) {
        return false;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    }
    *number = value;
    return true;
}

IioAttribute ReadAt(int folder, const std::string& name) {
    IioAttribute attribute;
    if (folder < 0) {
        return attribute;
    }
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        attribute.state =
            errno == ENOENT ? IioAttribute::State::kAbsent : IioAttribute::State::kUnreadable;
        return attribute;
    }
    attribute.state = IioAttribute::State::kUnreadable;
    // The 64-bit forms (g++ defines _GNU_SOURCE): on 32-bit systems the
    // plain ones fail with EOVERFLOW where inode numbers or directory
    // offsets need more than 32 bits.
    struct stat64 status = {};
    if (fstat64(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return attribute;
    }
    char buffer[kMaxAttributeBytes + 1];
    std::size_t used = 0;
    bool failed = false;
    while (used < sizeof buffer) {
        const ssize_t got = read(fd, buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    if (failed || used > kMaxAttributeBytes) {
        return attribute;
    }
    std::string text(buffer, used);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    attribute.state = IioAttribute::State::kRead;
    attribute.text = std::move(text);
    return attribute;
}

// The text without the spaces, tabs and line ends around it.
std::string_view Trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The number of the attribute `name`, when it is there and is one.
bool ReadDecimal(const IioDevice& device, const std::string& name, double* value,
                 std::string* text = nullptr) {
    const IioAttribute attribute = device.Read(name);
    if (attribute.state != IioAttribute::State::kRead ||
        !ParseSysfsDecimal(attribute.text, value)) {
        return false;
    }
    if (text != nullptr) {
        *text = std::string(Trimmed(attribute.text));
    }
    return true;
}

bool IsSaturated(const IioDevice& device, const std::string& channel, std::int64_t raw) {
    if (raw < 0) {
        return false;
    }
    const auto count = static_cast<std::uint64_t>(raw);
    const IioAttribute type = device.ReadScanElement("in_" + channel + "_type");
    std::uint64_t fullScale = 0;
    if (type.state == IioAttribute::State::kRead && FullScaleOfType(type.text, &fullScale)) {
        return count >= fullScale;
    }
    return std::find(std::begin(kCommonFullScales), std::end(kCommonFullScales), count) !=
           std::end(kCommonFullScales);
}

}  // namespace

bool ListIioDevices(const std::string& root, std::vector<IioEntry>* entries, std::string* error) {
    entries->clear();
    error->clear();
    const int fd = open(root.c_str(), kFolderFlags);
    if (fd < 0) {
        if (errno != ENOENT) {
            *error = std::strerror(errno);
        }
        return false;
    }
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        *error = std::strerror(errno);
        close(fd);
        return false;
    }
    for (std::size_t seen = 0; seen < kMaxFolderEntries; ++seen) {
        errno = 0;
        const struct dirent64* entry = readdir64(folder);
        if (entry == nullptr) {
            if (errno != 0) {
                *error = std::strerror(errno);
                closedir(folder);
                entries->clear();
                return false;
            }
            break;
        }
        std::uint32_t number = 0;
        if (EntryNumber(entry->d_name, &number)) {
            entries->push_back(IioEntry{entry->d_name, number});
        }
    }
    closedir(folder);
    std::sort(entries->begin(), entries->end(),
              [](const IioEntry& a, const IioEntry& b) { return a.number < b.number; });
    if (entries->size() > kMaxIioDevices) {
        entries->resize(kMaxIioDevices);
    }
    return true;
}

IioDevice::IioDevice(const std::string& root, const std::string& entry) {
    // The entry itself is followed: in sysfs it is a link to the device.
    folder_ = open((root + "/" + entry).c_str(), kFolderFlags);
    if (folder_ >= 0) {
        scanElements_ = openat(folder_, "scan_elements", kFolderFlags | O_NOFOLLOW);
    }
}

IioDevice::~IioDevice() {
    if (scanElements_ >= 0) {
        close(scanElements_);
    }
    if (folder_ >= 0) {
        close(folder_);
    }
}

IioAttribute IioDevice::Read(const std::string& name) const { return ReadAt(folder_, name); }

IioAttribute IioDevice::ReadScanElement(const std::string& name) const {
    return ReadAt(scanElements_, name);
}

bool HasIioChannel(const IioDevice& device, const std::string& channel) {
    return device.Read("in_" + channel + "_input").state != IioAttribute::State::kAbsent ||
           device.Read("in_" + channel + "_raw").state != IioAttribute::State::kAbsent;
}

IioChannel ReadIioChannel(const IioDevice& device, const std::string& channel,
                          const std::string& type) {
    IioChannel result;
    const std::string prefix = "in_" + channel;
    const std::string typePrefix = "in_" + type;
    result.rawFile = prefix + "_raw";
    const IioAttribute input = device.Read(prefix + "_input");
    const IioAttribute raw = device.Read(result.rawFile);
    result.present =
        input.state != IioAttribute::State::kAbsent || raw.state != IioAttribute::State::kAbsent;
    result.hasRaw =
        raw.state == IioAttribute::State::kRead && ParseSysfsInteger(raw.text, &result.raw);
    if (result.hasRaw) {
        result.saturated = IsSaturated(device, channel, result.raw);
    }
    if (input.state != IioAttribute::State::kAbsent) {
        result.processed = true;
        result.readable = input.state == IioAttribute::State::kRead &&
                          ParseSysfsDecimal(input.text, &result.value);
        return result;
    }
    if (!result.hasRaw) {
        return result;
    }
    double scale = 1.0;
    if (!ReadDecimal(device, prefix + "_scale", &scale, &result.scale) &&
        !ReadDecimal(device, typePrefix + "_scale", &scale, &result.scale)) {
        scale = 1.0;
        result.scale.clear();
    }
    double offset = 0.0;
    if (!ReadDecimal(device, prefix + "_offset", &offset) &&
        !ReadDecimal(device, typePrefix + "_offset", &offset)) {
        offset = 0.0;
    }
    result.value = (static_cast<double>(result.raw) + offset) * scale;
    result.readable = true;
    return result;
}

bool ParseSysfsInteger(std::string_view text, std::int64_t* value) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > kMaxDigits) {
        return false;
    }
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    *value = negative ? -number : number;
    return true;
}

bool ParseSysfsDecimal(std::string_view text, double* value) {
    // Powers of ten that doubles hold exactly, so that a mantissa of up to
    // 15 digits divided by one is the double nearest the decimal.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::uint64_t mantissa = 0;
    std::size_t digits = 0;  // significant digits taken
    std::size_t places = 0;  // digits after the point
    bool point = false;
    bool anyDigit = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        anyDigit = true;
        if (mantissa != 0 || c != '0') {
            if (++digits > kMaxDigits) {
                return false;
            }
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (point) {
            ++places;
        }
    }
    if (!anyDigit || places >= sizeof kPowers / sizeof kPowers[0]) {
        return false;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowers[places];
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool FullScaleOfType(std::string_view type, std::uint64_t* fullScale) {
    // [be|le]:[s|u]BITS/STORAGE[XREPEAT][>>SHIFT]
    type = Trimmed(type);
    const std::size_t colon = type.find(':');
    if (colon == std::string_view::npos || colon + 1 >= type.size()) {
        return false;
    }
    const char sign = type[colon + 1];
    if (sign != 's' && sign != 'u') {
        return false;
    }
    std::uint32_t bits = 0;
    std::size_t i = colon + 2;
    for (; i < type.size() && type[i] >= '0' && type[i] <= '9' && bits <= 64; ++i) {
        bits = bits * 10 + static_cast<std::uint32_t>(type[i] - '0');
    }
    if (i >= type.size() || type[i] != '/' || bits == 0 || bits > 64) {
        return false;
    }
    const std::uint32_t valueBits = sign == 's' ? bits - 1 : bits;
    if (valueBits == 0) {
        return false;
    }
    *fullScale = valueBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << valueBits) - 1;
    return true;
}

}  // namespace mirrowen_cli
