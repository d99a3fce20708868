// SPDX-License-Identifier: MIT
// Values read back from a .reg text or file as the library reads them (the
// last definition of a value in the settings key of its hive), for tests
// that check what a writer wrote.
#ifndef MIRROWEN_TESTS_SUPPORT_REG_VALUES_H
#define MIRROWEN_TESTS_SUPPORT_REG_VALUES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_keys.h"

namespace mirrowen_test {

// The data of the value `name` of the settings key of `hive` in `text`;
// none when it is not there or the text does not parse.
std::optional<std::vector<std::uint8_t>> ValueIn(const std::string& text, mirrowen::Hive hive,
                                                 std::u16string_view name);

// The REG_DWORD value `name` of the settings key of `hive` in the file
// `path`; none when the file, the value or its four bytes are missing.
std::optional<std::int32_t> DwordIn(const std::string& path, mirrowen::Hive hive,
                                    std::u16string_view name);

}  // namespace mirrowen_test

#endif
