// SPDX-License-Identifier: MIT
// Why automatic mode finds no usable machine-wide settings file: the
// library's readers then read nothing from it, as they read nothing from a
// missing one, and the job prints as their rules give without its
// settings; the filter says why in a WARNING line.
#ifndef MIRROWEN_CUPS_OPTIONS_SETTINGS_FAULT_H
#define MIRROWEN_CUPS_OPTIONS_SETTINGS_FAULT_H

#include <string>

namespace mirrowen_filter {

// The fault of the machine-wide file that the readers find (the library's
// own decision which file that is): it cannot be opened or read, it is a
// directory or no regular file, or it does not follow the .reg format. ""
// when it is usable or there is none. `*path` is its place either way ("" for
// no place at all).
std::string MachineSettingsFault(std::string* path);

}  // namespace mirrowen_filter

#endif
