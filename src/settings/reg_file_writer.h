// SPDX-License-Identifier: MIT
// Setting values in the text of a .reg file, keeping every other byte: the
// comments, the other keys and values, the encoding and the line ends.
#ifndef MIRROWEN_SETTINGS_REG_FILE_WRITER_H
#define MIRROWEN_SETTINGS_REG_FILE_WRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/reg_file.h"

namespace mirrowen {

using RegFileBytes = std::vector<std::uint8_t>;

// One value to set. Hive, key and name are ASCII.
struct RegFileSetting {
    std::u16string hive;  // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    std::u16string key;   // the key's path below the hive
    std::u16string name;  // the value's name
    std::string data;     // what follows '=' (DwordData or TextData)
};

// The data of a REG_DWORD: "dword:" and the eight hex digits of the
// number's 32 bits, so that -1 is dword:ffffffff.
std::string DwordData(std::int32_t value);

// The data of a REG_SZ holding `text`, quoted, with '\' and '"' escaped.
std::string TextData(const std::string& text);

// `file` (none: no file yet) with each setting applied, in order: the line of
// the value's last definition for its key (the one a reader takes) is
// rewritten; a value that is missing is added after the last value of the
// key's last section; a key that is missing gets a section at the end. A new
// file is UTF-8 with LF line ends. Returns false, with `*result` untouched
// and `*layout` telling the line and the fault, for a file that does not
// follow the format.
bool SetRegFileValues(const std::optional<RegFileBytes>& file,
                      const std::vector<RegFileSetting>& settings, RegFileBytes* result,
                      RegFileLayout* layout);

}  // namespace mirrowen

#endif
