// SPDX-License-Identifier: MIT
// Reading the command line: option values and the numbers they carry.
#ifndef MIRROWEN_CLI_COMMON_ARGUMENTS_H
#define MIRROWEN_CLI_COMMON_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "mirrowen.h"

namespace mirrowen_cli {

using Arguments = std::vector<std::string>;

// True when `args` asks for help (-h or --help anywhere before "--").
bool WantsHelp(const Arguments& args);

// True when `args` asks for the version (--version anywhere before "--").
bool WantsVersion(const Arguments& args);

// Whether `arg` has the form of an option: it starts with '-' and is not "-"
// itself, which names standard input or output.
bool LooksLikeOption(const std::string& arg);

// For args[*i] equal to `name`: takes the next argument as the value and
// advances *i past it. Also accepts "name=value". Returns false when
// args[*i] is not this option; sets *missing when the value is absent.
bool TakeOption(const Arguments& args, std::size_t* i, const std::string& name,
                std::string* value, bool* missing);

// A whole decimal number in the signed 32-bit range, with an optional sign.
bool ParseInt32(const std::string& text, std::int32_t* value);

// "R,G,B": three decimal numbers from 0 to 1.
bool ParseFactors(const std::string& text, RgbTriple* factors);

}  // namespace mirrowen_cli

#endif
