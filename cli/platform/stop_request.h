// SPDX-License-Identifier: MIT
// Asking a long-running command to stop, and waits that end when it is
// asked: SIGTERM and SIGINT on POSIX systems; console control events and
// the service manager's stop on Windows; or another thread.
#ifndef MIRROWEN_CLI_PLATFORM_STOP_REQUEST_H
#define MIRROWEN_CLI_PLATFORM_STOP_REQUEST_H

#include <atomic>
#include <cstdint>

namespace mirrowen_cli {

class StopRequest {
public:
    // With `onSignals`, the process's stop signals (or console events) ask
    // this object to stop while it lives; only one such object at a time.
    explicit StopRequest(bool onSignals = false);
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Asks to stop; safe from any thread.
    void Request();
    bool Requested() const { return requested_.load(); }
    // Waits up to `seconds`; true at once when a stop is asked, false when
    // the time passed.
    bool WaitFor(double seconds);
    // What a wait can watch beside its own time: a descriptor (POSIX) or an
    // event HANDLE (Windows) that becomes readable or signalled when a stop
    // is asked.
    std::intptr_t WaitHandle() const { return handle_; }

private:
    std::atomic<bool> requested_{false};
    bool onSignals_;
    std::intptr_t handle_ = -1;
    std::intptr_t writeEnd_ = -1;  // POSIX: the pipe's end that Request writes
};

}  // namespace mirrowen_cli

#endif
