// SPDX-License-Identifier: MIT
#include "cli/common/arguments.h"

#include <cerrno>
#include <cstdlib>

namespace mirrowen_cli {

namespace {

// A whole-text decimal number in [0, 1]; rejects NaN, trailing text and
// anything strtod would skip.
bool ParseFraction(const std::string& text, double* value) {
    // Empty text must be refused here: strtod would return 0 with `end` on the terminator, which
    // the checks below accept.
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The range test is negated because every comparison with NaN is false, so NaN ends up refused
    // too.
    if (errno != 0 || *end != '\0' || !(v >= 0.0 && v <= 1.0)) {
        return false;
    }
    *value = v;
    return true;
}

}  // namespace

namespace {

bool HasOption(const Arguments& args, std::initializer_list<const char*> names) {
    for (const std::string& arg : args) {
        // What follows `--` is an operand, so `-- --help` asks for no help.
        if (arg == "--") {
            return false;
        }
        for (const char* name : names) {
            if (arg == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool WantsHelp(const Arguments& args) { return HasOption(args, {"-h", "--help"}); }

bool WantsVersion(const Arguments& args) { return HasOption(args, {"--version"}); }

// A lone `-` does not count as an option, but `--` and `-5` do.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Takes `NAME=VALUE` or `NAME VALUE`; *i must be a valid index. The second form moves *i onto the
// value, so the caller's loop continues after it. When nothing follows, the result is still true,
// with *missing set and *value untouched. `NAME=` gives an empty value, not a missing one.
bool TakeOption(const Arguments& args, std::size_t* i, const std::string& name,
                std::string* value, bool* missing) {
    const std::string& arg = args[*i];
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        *value = arg.substr(name.size() + 1);
        *missing = false;
        return true;
    }
    if (arg != name) {
        return false;
    }
    *missing = *i + 1 >= args.size();
    if (!*missing) {
        *value = args[++*i];
    }
    return true;
}

bool ParseInt32(const std::string& text, std::int32_t* value) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[pos] - '0');
        // The limit is one above INT32_MAX so that -2147483648 can pass. Stopping here also keeps
        // the 64-bit magnitude from overflowing, however many digits follow.
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    // Catches a positive 2147483648, which the loop lets through.
    if (v > INT32_MAX) {
        return false;
    }
    *value = static_cast<std::int32_t>(v);
    return true;
}

bool ParseFactors(const std::string& text, RgbTriple* factors) {
    const std::size_t first = text.find(',');
    // Without a first comma npos is passed along, because npos + 1 would wrap to 0 and restart the
    // search.
    const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos || text.find(',', second + 1) != std::string::npos) {
        return false;
    }
    // Parsed into a local so that *factors keeps its old value when a later part fails, as in
    // `1,0.5,x`.
    RgbTriple parsed;
    if (!ParseFraction(text.substr(0, first), &parsed.red) ||
        !ParseFraction(text.substr(first + 1, second - first - 1), &parsed.green) ||
        !ParseFraction(text.substr(second + 1), &parsed.blue)) {
        return false;
    }
    *factors = parsed;
    return true;
}

}  // namespace mirrowen_cli
