// SPDX-License-Identifier: MIT
// Stop requests on POSIX systems: a pipe that Request (or the signal
// handler, which may do nothing else) writes a byte to, and waits that
// poll it, so that SIGTERM ends any wait at once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

#include "cli/platform/stop_request.h"

namespace mirrowen_cli {

namespace {

// The write end of the pipe of the object that takes the signals, for the
// handler; -1 when none does.
std::atomic<int> signalPipe{-1};
std::atomic<bool>* signalFlag = nullptr;

void OnStopSignal(int) {
    const int saved = errno;
    if (signalFlag != nullptr) {
        signalFlag->store(true);
    }
    const int fd = signalPipe.load();
    if (fd >= 0) {
        const char byte = 1;
        (void)!write(fd, &byte, 1);
    }
    errno = saved;
}

void SetStopHandlers(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

StopRequest::StopRequest(bool onSignals) : onSignals_(onSignals) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        handle_ = ends[0];
        writeEnd_ = ends[1];
    }
    if (onSignals_) {
        signalFlag = &requested_;
        signalPipe.store(static_cast<int>(writeEnd_));
        SetStopHandlers(OnStopSignal);
    }
}

StopRequest::~StopRequest() {
    if (onSignals_) {
        SetStopHandlers(SIG_DFL);
        signalPipe.store(-1);
        signalFlag = nullptr;
    }
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
        close(static_cast<int>(writeEnd_));
    }
}

void StopRequest::Request() {
    requested_.store(true);
    if (writeEnd_ >= 0) {
        const char byte = 1;
        (void)!write(static_cast<int>(writeEnd_), &byte, 1);
    }
}

bool StopRequest::WaitFor(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0));
    while (!requested_.load()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        if (handle_ < 0) {
            // No pipe could be made: wait in short steps instead.
            usleep(static_cast<useconds_t>(std::min<long long>(left, 100) * 1000));
            continue;
        }
        pollfd watched = {static_cast<int>(handle_), POLLIN, 0};
        poll(&watched, 1, static_cast<int>(std::min<long long>(left, 60000)));
    }
    return true;
}

}  // namespace mirrowen_cli
