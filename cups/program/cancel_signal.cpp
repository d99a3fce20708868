// SPDX-License-Identifier: MIT
#include "cancel_signal.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>

namespace mirrowen_filter {

namespace {

volatile sig_atomic_t g_cancelled = 0;

extern "C" void OnTerminate(int) { g_cancelled = 1; }

// The signal mask of the waits: the process's own with SIGTERM let in.
sigset_t WaitMask() {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    sigdelset(&mask, SIGTERM);
    return mask;
}

}  // namespace

bool InstallCancelHandling() {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait returns at once
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    return sigprocmask(SIG_BLOCK, &term, nullptr) == 0 &&
           sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

bool CancelRequested() {
    if (g_cancelled != 0) {
        return true;
    }
    // Held back outside the waits, a SIGTERM stays pending until one lets
    // it in: a file or a device never makes the filter wait, so it is
    // looked for here as well.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1) {
        g_cancelled = 1;
    }
    return g_cancelled != 0;
}

WaitResult WaitForDescriptor(int fd, bool forWriting) {
    const sigset_t mask = WaitMask();
    for (;;) {
        if (CancelRequested()) {
            return WaitResult::kCancelled;
        }
        pollfd entry = {fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = ppoll(&entry, 1, nullptr, &mask);
        if (ready > 0) {
            // Errors and hang-ups show in the read or write that follows.
            return WaitResult::kReady;
        }
        if (ready < 0 && errno != EINTR) {
            return WaitResult::kFailed;
        }
    }
}

}  // namespace mirrowen_filter
