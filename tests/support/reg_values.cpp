// SPDX-License-Identifier: MIT
#include "reg_values.h"

#include "scratch_directory.h"
#include "settings/reg_file.h"

namespace mirrowen_test {

std::optional<std::vector<std::uint8_t>> ValueIn(const std::string& text, mirrowen::Hive hive,
                                                 std::u16string_view name) {
    mirrowen::RegFileKeys keys;
    if (!mirrowen::ParseRegFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                mirrowen::HiveName(hive), &keys)) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> found;
    for (const mirrowen::RegFileKey& key : keys) {
        if (mirrowen::SameRegistryName(key.path, mirrowen::SettingsKeyOf(hive))) {
            for (const mirrowen::RegFileValue& value : key.values) {
                if (mirrowen::SameRegistryName(value.name, name)) {
                    found = value.data;
                }
            }
        }
    }
    return found;
}

std::optional<std::int32_t> DwordIn(const std::string& path, mirrowen::Hive hive,
                                    std::u16string_view name) {
    const std::optional<Bytes> bytes = ReadBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> data =
        ValueIn(std::string(bytes->begin(), bytes->end()), hive, name);
    if (!data || data->size() != 4) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t>& b = *data;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) |
                                     static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 |
                                     static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace mirrowen_test
