// SPDX-License-Identifier: MIT
// Prepares the two settings hives for a test, whatever stands behind them on
// the platform: .reg files in a temporary XDG configuration, or the registry.
#ifndef MIRROWEN_TESTS_SUPPORT_HIVE_WRITER_H
#define MIRROWEN_TESTS_SUPPORT_HIVE_WRITER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_keys.h"

namespace mirrowen_test {

using mirrowen::Hive;

// Writes keys and values into hives that the library reads from while the
// writer lives. A new writer starts from empty hives; keys and values are
// UTF-16 strings as the registry takes them, key paths below the hive.
class HiveWriter {
public:
    virtual ~HiveWriter() = default;
    // A REG_DWORD value.
    virtual void SetDword(Hive hive, const std::u16string& key, const std::u16string& name,
                          std::uint32_t value) = 0;
    // A REG_SZ value: the text and its terminating zero character.
    virtual void SetString(Hive hive, const std::u16string& key, const std::u16string& name,
                           const std::u16string& text) = 0;
    // A value of registry type `type` holding exactly `data`.
    virtual void SetRaw(Hive hive, const std::u16string& key, const std::u16string& name,
                        std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
    // Removes a key with its values and subkeys, if it exists.
    virtual void DeleteKey(Hive hive, const std::u16string& key) = 0;
};

// The platform's writer.
std::unique_ptr<HiveWriter> MakeHiveWriter();

}  // namespace mirrowen_test

#endif
