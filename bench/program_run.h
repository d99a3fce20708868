// SPDX-License-Identifier: MIT
// Another program run to its end by the benchmarks (POSIX spawn).
#ifndef MIRROWEN_BENCH_PROGRAM_RUN_H
#define MIRROWEN_BENCH_PROGRAM_RUN_H

#include <string>
#include <vector>

namespace mirrowen_bench {

// Runs `args` (the program found on PATH); false when it could not run or
// failed.
bool RunProgram(std::vector<std::string> args);

// Runs `program`, one built for the target, with `args`: through the
// emulator of a cross build (mirrowen_test::TargetProgramArgs).
bool RunTargetProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace mirrowen_bench

#endif
