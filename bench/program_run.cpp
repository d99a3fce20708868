// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include "target_program.h"

// Starts a child process with the caller's environment, waits for it to end and reduces the
// outcome to one bool. The target variant only builds a longer argument list and hands it to the
// same routine.
extern char** environ;

namespace mirrowen_bench {

bool RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // posix_spawnp finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A child killed by a signal fails WIFEXITED, so it counts as a failure like a nonzero exit
    // code.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunTargetProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all = mirrowen_test::TargetProgramArgs(program);
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all);
}

}  // namespace mirrowen_bench
