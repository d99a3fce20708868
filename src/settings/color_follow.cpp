// SPDX-License-Identifier: MIT
// The colour-follow readers: the mode, the colour-temperature setting and
// the factors, read from the registry as GetTemperFollowValue reads them.
#include "settings/color_follow.h"

#include <cstdint>

#include "byte_order.h"
#include "settings/factor_text.h"
#include "settings/registry.h"
#include "settings/settings_keys.h"

namespace mirrowen {

namespace {

constexpr std::int32_t kDefaultCct = 5000;

// Text values are read into 256 bytes: at most 128 UTF-16 units.
constexpr std::uint32_t kTextBytes = 256;

// A key opened for one reader and closed on every path out of it.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (key_ != nullptr) {
            CloseRegistryKey(key_);
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // OpenRegistryKey's result.
    std::int32_t Open(RegistrySnapshot& hives, Hive hive, const char16_t* path) {
        return OpenRegistryKey(hives, hive, path, &key_);
    }
    RegistryKey* get() const { return key_; }

private:
    RegistryKey* key_ = nullptr;
};

// Reads a value of an open key as a number: four bytes set to 0 and offered
// whole, whatever the value's type; the bytes delivered form a little-endian
// 32-bit integer, the rest stay 0.
std::int32_t ReadNumber(RegistryKey* key, const char16_t* name, std::int32_t* number) {
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::uint32_t size = sizeof data;
    const std::int32_t status = QueryRegistryValue(key, name, data, &size);
    if (status == kErrorSuccess) {
        *number = ReadInt32Le(data);
    }
    return status;
}

// Opens `path` in `hive`, reads one number from it and closes it again.
std::int32_t ReadNumberValue(RegistrySnapshot& hives, Hive hive, const char16_t* path,
                             const char16_t* name, std::int32_t* number) {
    OpenKey key;
    const std::int32_t status = key.Open(hives, hive, path);
    if (status != kErrorSuccess) {
        return status;
    }
    return ReadNumber(key.get(), name, number);
}

// A manual setting's result: MIRROWEN_FOLLOW_OFF for 0, otherwise
// MIRROWEN_OK with the setting in `*cct`.
std::int32_t ManualSetting(std::int32_t manual, std::int32_t* cct) {
    if (manual == 0) {
        return MIRROWEN_FOLLOW_OFF;
    }
    *cct = manual;
    return MIRROWEN_OK;
}

// The user's manual setting, as ManualSetting gives it, or the Windows
// error number of the open or the read.
std::int32_t ReadManualCct(RegistrySnapshot& hives, std::int32_t* cct) {
    std::int32_t manual = 0;
    const std::int32_t status =
        ReadNumberValue(hives, Hive::kCurrentUser, kColorFollowKey, kManualCctValue, &manual);
    if (status != kErrorSuccess) {
        return status;
    }
    return ManualSetting(manual, cct);
}

// One factor from its text in the machine-wide key `path`, clamped to [0, 1].
// Returns MIRROWEN_OK, or a Windows error number with `*factor` untouched.
std::int32_t ReadFactorValue(RegistrySnapshot& hives, const char16_t* path, const char16_t* name,
                             double* factor) {
    OpenKey key;
    std::int32_t status = key.Open(hives, Hive::kLocalMachine, path);
    if (status != kErrorSuccess) {
        return status;
    }
    std::uint8_t data[kTextBytes];
    std::uint32_t size = kTextBytes;
    status = QueryRegistryValue(key.get(), name, data, &size);
    if (status != kErrorSuccess) {
        return status;
    }
    // The text runs to the first zero character or the end of the data.
    char16_t text[kTextBytes / 2];
    std::size_t length = 0;
    while (length < size / 2) {
        const char16_t c = static_cast<char16_t>(data[2 * length] | data[2 * length + 1] << 8);
        if (c == u'\0') {
            break;
        }
        text[length++] = c;
    }
    double number = 0.0;
    if (!ParseFactorText(text, length, &number)) {
        return kErrorNotEnoughMemory;
    }
    if (number < 0.0) {
        number = 0.0;
    } else if (number > 1.0) {
        number = 1.0;
    }
    *factor = number;
    return kErrorSuccess;
}

// Automatic mode: the sensor's setting and the three factors from the
// machine-wide key, each left as it is (0) where it cannot be read.
// Automatic mode never fails: returns MIRROWEN_OK.
std::int32_t ReadAutomatic(RegistrySnapshot& hives, std::int32_t* cct, RgbTriple* factors) {
    std::int32_t sensor = 0;
    if (ReadNumberValue(hives, Hive::kLocalMachine, kPrinterKey, kSensorCctValue, &sensor) ==
        kErrorSuccess) {
        *cct = sensor;
    }
    ReadFactorValue(hives, kPrinterKey, kRedFactorValue, &factors->red);
    ReadFactorValue(hives, kPrinterKey, kGreenFactorValue, &factors->green);
    ReadFactorValue(hives, kPrinterKey, kBlueFactorValue, &factors->blue);
    return MIRROWEN_OK;
}

// The user's mode decides what is read: MIRROWEN_FOLLOW_OFF when off, the
// manual setting (with the factors 0, 0, 0), or the automatic values. Every
// key is opened through one snapshot of the hives, so that all values come
// from one version of each. `*cct` and `*factors` hold 0 on entry.
std::int32_t ReadUserFollowSettings(std::int32_t* cct, RgbTriple* factors) {
    RegistrySnapshot hives;
    std::int32_t mode = 0;
    const std::int32_t status =
        ReadNumberValue(hives, Hive::kCurrentUser, kColorFollowKey, kModeValue, &mode);
    if (status != kErrorSuccess || mode == kModeManual) {
        return ReadManualCct(hives, cct);
    }
    if (mode == kModeOff) {
        return MIRROWEN_FOLLOW_OFF;
    }
    return ReadAutomatic(hives, cct, factors);
}

// The stated mode decides as the user's mode does; a manual mode without a
// setting is what a missing manual setting gives.
std::int32_t ReadChosenFollowSettings(const FollowChoice& choice, std::int32_t* cct,
                                      RgbTriple* factors) {
    switch (choice.mode) {
        case FollowMode::kOff:
            return MIRROWEN_FOLLOW_OFF;
        case FollowMode::kManual:
            return choice.hasManualCct ? ManualSetting(choice.manualCct, cct)
                                       : MIRROWEN_ERROR_FILE_NOT_FOUND;
        case FollowMode::kAutomatic:
            break;
    }
    RegistrySnapshot hives;
    return ReadAutomatic(hives, cct, factors);
}

// GetTemperFollowValue's outputs around `read`, which reads into zeros:
// the defaults first, what was read only for MIRROWEN_OK.
template <typename Read>
std::int32_t CopyOut(RgbTriple* factors, std::int32_t* cct, const Read& read) {
    // Without a place for the setting nothing is written at all.
    if (cct == nullptr) {
        return MIRROWEN_FAILED;
    }
    *cct = kDefaultCct;
    if (factors == nullptr) {
        return MIRROWEN_FAILED;
    }
    *factors = RgbTriple{1.0, 1.0, 1.0};
    std::int32_t setting = 0;
    RgbTriple values = {0.0, 0.0, 0.0};
    const std::int32_t status = read(&setting, &values);
    if (status != MIRROWEN_OK) {
        return status;
    }
    *cct = setting;
    *factors = values;
    return status;
}

}  // namespace

std::int32_t ReadTemperFollowValue(RgbTriple* factors, std::int32_t* cct) noexcept {
    return CopyOut(factors, cct, ReadUserFollowSettings);
}

std::int32_t ReadTemperFollowValueFor(const FollowChoice& choice, RgbTriple* factors,
                                      std::int32_t* cct) noexcept {
    return CopyOut(factors, cct, [&choice](std::int32_t* setting, RgbTriple* values) {
        return ReadChosenFollowSettings(choice, setting, values);
    });
}

}  // namespace mirrowen
