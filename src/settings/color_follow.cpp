// SPDX-License-Identifier: MIT
// GetTemperFollowValue: the colour-follow mode, the colour-temperature
// setting and the factors, read from the registry.
#include <cstdint>

#include "byte_order.h"
#include "mirrowen.h"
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

// The user's manual setting: MIRROWEN_OK with it in `*cct`, MIRROWEN_FOLLOW_OFF
// when it is 0, or the Windows error number of the open or the read.
std::int32_t ReadManualCct(RegistrySnapshot& hives, std::int32_t* cct) {
    std::int32_t manual = 0;
    const std::int32_t status =
        ReadNumberValue(hives, Hive::kCurrentUser, kColorFollowKey, kManualCctValue, &manual);
    if (status != kErrorSuccess) {
        return status;
    }
    if (manual == 0) {
        return MIRROWEN_FOLLOW_OFF;
    }
    *cct = manual;
    return kErrorSuccess;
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

// The mode decides what is read: MIRROWEN_FOLLOW_OFF when off, the manual setting (with the
// factors 0, 0, 0), or in automatic mode the sensor's setting and the three
// factors, each 0 where it cannot be read. Every key is opened through one
// snapshot of the hives, so that all values come from one version of each.
std::int32_t ReadColorFollowSettings(std::int32_t* cct, RgbTriple* factors) {
    *cct = 0;
    *factors = RgbTriple{0.0, 0.0, 0.0};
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
    std::int32_t sensor = 0;
    if (ReadNumberValue(hives, Hive::kLocalMachine, kPrinterKey, kSensorCctValue, &sensor) ==
        kErrorSuccess) {
        *cct = sensor;
    }
    // A factor that cannot be read stays 0; automatic mode never fails.
    ReadFactorValue(hives, kPrinterKey, kRedFactorValue, &factors->red);
    ReadFactorValue(hives, kPrinterKey, kGreenFactorValue, &factors->green);
    ReadFactorValue(hives, kPrinterKey, kBlueFactorValue, &factors->blue);
    return kErrorSuccess;
}

}  // namespace

}  // namespace mirrowen

extern "C" MIRROWEN_API std::int32_t MIRROWEN_CALL GetTemperFollowValue(RgbTriple* factors,
                                                                        std::int32_t* cct) {
    // Without a place for the setting nothing is written at all.
    if (cct == nullptr) {
        return MIRROWEN_FAILED;
    }
    *cct = mirrowen::kDefaultCct;
    if (factors == nullptr) {
        return MIRROWEN_FAILED;
    }
    *factors = RgbTriple{1.0, 1.0, 1.0};
    std::int32_t setting = 0;
    RgbTriple read = {0.0, 0.0, 0.0};
    const std::int32_t status = mirrowen::ReadColorFollowSettings(&setting, &read);
    if (status != mirrowen::kErrorSuccess) {
        return status;
    }
    *cct = setting;
    *factors = read;
    return status;
}
