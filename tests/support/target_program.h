// SPDX-License-Identifier: MIT
// Starting a program built for the target from a test: directly, or in a
// cross build of Linux through its emulator (qemu-user), since the build
// machine cannot start the target's programs itself.
#ifndef MIRROWEN_TESTS_SUPPORT_TARGET_PROGRAM_H
#define MIRROWEN_TESTS_SUPPORT_TARGET_PROGRAM_H

#include <string>
#include <vector>

namespace mirrowen_test {

// The arguments that start `program`: the emulator's words, if any, then
// `program`. The first one is the file to execute.
std::vector<std::string> TargetProgramArgs(const std::string& program);

// The same as the start of a shell command line, each word single-quoted.
std::string TargetProgramShell(const std::string& program);

// Whether an emulator starts the target's programs. Its own memory then
// counts in what a program measures of its peak (the emulator's process is
// the program's), which the tests of peak memory take off.
bool TargetProgramsEmulated();

}  // namespace mirrowen_test

#endif
