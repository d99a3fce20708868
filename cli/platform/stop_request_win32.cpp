// SPDX-License-Identifier: MIT
// Stop requests on Windows: a manual-reset event that Request, a console
// control event (Ctrl+C, closing the console, logging off, shutting down)
// or the service manager's stop sets, and waits on it.
#include <windows.h>

#include <algorithm>

#include "cli/platform/stop_request.h"

namespace mirrowen_cli {

namespace {

// The object that takes the console's control events; null when none does.
std::atomic<StopRequest*> consoleTaker{nullptr};

BOOL WINAPI OnConsoleControl(DWORD) {
    StopRequest* taker = consoleTaker.load();
    if (taker == nullptr) {
        return FALSE;
    }
    taker->Request();
    return TRUE;
}

}  // namespace

StopRequest::StopRequest(bool onSignals) : onSignals_(onSignals) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    handle_ = event == nullptr ? -1 : reinterpret_cast<std::intptr_t>(event);
    if (onSignals_) {
        consoleTaker.store(this);
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }
}

StopRequest::~StopRequest() {
    if (onSignals_) {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        consoleTaker.store(nullptr);
    }
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

void StopRequest::Request() {
    requested_.store(true);
    if (handle_ != -1) {
        SetEvent(reinterpret_cast<HANDLE>(handle_));
    }
}

bool StopRequest::WaitFor(double seconds) {
    const DWORD start = GetTickCount();
    const double total = std::max(0.0, seconds) * 1000.0;
    while (!requested_.load()) {
        const double left = total - static_cast<double>(GetTickCount() - start);
        if (left <= 0.0) {
            return false;
        }
        const DWORD step = static_cast<DWORD>(std::min(left, 60000.0)) + 1;
        if (handle_ == -1) {
            Sleep(std::min<DWORD>(step, 100));
        } else {
            WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), step);
        }
    }
    return true;
}

}  // namespace mirrowen_cli
