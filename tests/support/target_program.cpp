// SPDX-License-Identifier: MIT
#include "target_program.h"

#include <stdexcept>

// kTargetEmulator: the emulator's words, written by tests/support/CMakeLists.txt.
#include "target_emulator.h"

namespace mirrowen_test {

// Builds the command that starts a target program: the words of kTargetEmulator, a list ended by a
// null pointer, then the program. When the list is empty, the program is the first word.
std::vector<std::string> TargetProgramArgs(const std::string& program) {
    std::vector<std::string> args;
    for (const char* const* word = kTargetEmulator; *word != nullptr; ++word) {
        args.emplace_back(*word);
    }
    args.push_back(program);
    return args;
}

bool TargetProgramsEmulated() { return kTargetEmulator[0] != nullptr; }

std::string TargetProgramShell(const std::string& program) {
    std::string line;
    for (const std::string& word : TargetProgramArgs(program)) {
        // Within single quotes a shell takes everything literally up to the next quote, which
        // would end the word early.
        if (word.find('\'') != std::string::npos) {
            throw std::invalid_argument("a quote in a program's path: " + word);
        }
        line += (line.empty() ? "'" : " '") + word + "'";
    }
    return line;
}

}  // namespace mirrowen_test
