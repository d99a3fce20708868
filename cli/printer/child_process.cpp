// SPDX-License-Identifier: MIT
#include "cli/printer/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs a program with posix_spawnp and gathers its output and exit status in a ChildResult.
// RunProgram builds the argument and environment arrays, makes one pipe for each output stream,
// spawns the child, closes its own write ends, lets Collect read until both pipes end, and only
// then waits for the child. A failure before the start leaves `started` false and puts the reason
// in `err`.
extern char** environ;

namespace mirrowen_cli {

namespace {

// A pipe whose ends close themselves.
struct Pipe {
    int ends[2] = {-1, -1};
    // With O_CLOEXEC the pipe ends are not inherited through exec; the copies that dup2 makes on
    // the standard streams are, because dup2 clears the flag.
    bool Open() { return pipe2(ends, O_CLOEXEC) == 0; }
    // May be called again for the same end: the -1 keeps the destructor from closing a descriptor
    // number that has since been reused.
    void Close(int which) {
        if (ends[which] >= 0) {
            close(ends[which]);
            ends[which] = -1;
        }
    }
    ~Pipe() {
        Close(0);
        Close(1);
    }
};

// Reads both pipes until the program has closed them.
void Collect(Pipe* out, Pipe* err, ChildResult* result) {
    // Both pipes are polled together. Reading one to its end first could block for good, with the
    // child stuck writing to the other, full pipe.
    pollfd entries[2] = {{out->ends[0], POLLIN, 0}, {err->ends[0], POLLIN, 0}};
    std::string* texts[2] = {&result->out, &result->err};
    int open = 2;
    while (open > 0) {
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, so a hang-up without data shows up as a read of 0 bytes.
            if (entries[i].fd < 0 || entries[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(entries[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips negative descriptors, so a finished pipe is no longer watched. The
                // descriptor itself still belongs to the Pipe.
                entries[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ChildResult RunProgram(const std::vector<std::string>& argv, bool cLocale) {
    ChildResult result;
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // LC_ALL overrides LANG and the other LC_ variables, so those can stay. The old LC_ALL has
        // to go, or the child would get two entries for it.
        if (!cLocale || (std::strncmp(*variable, "LC_ALL=", 7) != 0 &&
                         std::strncmp(*variable, "LANGUAGE=", 9) != 0)) {
            variables.emplace_back(*variable);
        }
    }
    if (cLocale) {
        variables.emplace_back("LC_ALL=C");
    }
    std::vector<char*> env;
    // The pointers are taken only once `variables` is complete, because a growing vector moves its
    // strings.
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);

    Pipe out;
    Pipe err;
    if (!out.Open() || !err.Open()) {
        result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno, which is why the message
    // below uses `spawned`. `argv` needs at least one entry, the program's name.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot run " + argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;
    // The parent's write ends must be closed before Collect; while they are open the pipes never
    // report their end and the loop would not finish.
    out.Close(1);
    err.Close(1);
    Collect(&out, &err, &result);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.err += "cannot wait for " + argv[0] + ": " + std::strerror(errno);
            return result;
        }
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace mirrowen_cli
