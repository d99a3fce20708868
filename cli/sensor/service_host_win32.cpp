// SPDX-License-Identifier: MIT
// `mirrowen sensor run --service`: the process as the service manager runs
// it. StartServiceCtrlDispatcherW calls ServiceMain on a thread of its own,
// which registers the control handler, reports the service starting and
// running, runs the loop, and reports it stopping and stopped with the
// loop's exit code; the stop and shutdown controls set the loop's stop
// request.
#include <windows.h>

#include <mutex>
#include <string>

#include "cli/platform/wide_text_win32.h"
#include "cli/sensor/service_host.h"

namespace mirrowen_cli {

namespace {

// A pending state's hint to the service manager: how long until the next
// report, in milliseconds.
constexpr DWORD kPendingHint = 5000;

// What ServiceMain and the control handler share, for one run of the
// dispatcher.
struct ServiceRun {
    const std::function<int(StopRequest*)>* body = nullptr;
    std::mutex lock;  // guards what follows
    SERVICE_STATUS_HANDLE handle = nullptr;
    SERVICE_STATUS status = {};
    StopRequest* stop = nullptr;  // while the body runs
    bool stopAsked = false;
    bool finished = false;  // reported stopped: nothing more is reported
    bool started = false;   // ServiceMain ran
    int exitCode = 1;
    std::string failure;  // why ServiceMain could not run the body
};

// The run that the dispatcher's callbacks serve; the dispatcher gives
// ServiceMain no context of its own.
ServiceRun* current = nullptr;

// Reports `state` to the service manager; with `run->lock` held.
void Report(ServiceRun* run, DWORD state) {
    SERVICE_STATUS& status = run->status;
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwCheckPoint = pending ? status.dwCheckPoint + 1 : 0;
    status.dwWaitHint = pending ? kPendingHint : 0;
    SetServiceStatus(run->handle, &status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void* context) {
    ServiceRun* run = static_cast<ServiceRun*>(context);
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN: {
            const std::lock_guard<std::mutex> held(run->lock);
            if (!run->finished && !run->stopAsked) {
                run->stopAsked = true;
                Report(run, SERVICE_STOP_PENDING);
                if (run->stop != nullptr) {
                    run->stop->Request();
                }
            }
            return NO_ERROR;
        }
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD argc, LPWSTR* argv) {
    ServiceRun* run = current;
    // The name the service was created under comes first; a service of its
    // own process may be created under any name.
    const wchar_t* name =
        argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : kSensorServiceName;
    const SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerExW(name, OnControl, run);
    StopRequest stop;
    {
        const std::lock_guard<std::mutex> held(run->lock);
        run->started = true;
        if (handle == nullptr) {
            run->failure = "the service's control handler cannot be registered: " +
                           SystemMessage(GetLastError());
            return;
        }
        run->handle = handle;
        Report(run, SERVICE_START_PENDING);
        run->stop = &stop;
        if (run->stopAsked) {
            stop.Request();
        }
        Report(run, run->stopAsked ? SERVICE_STOP_PENDING : SERVICE_RUNNING);
    }
    int code = 1;
    try {
        code = (*run->body)(&stop);
    } catch (...) {
        code = 1;
    }
    SERVICE_STATUS status;
    {
        const std::lock_guard<std::mutex> held(run->lock);
        run->stop = nullptr;
        if (!run->stopAsked) {
            Report(run, SERVICE_STOP_PENDING);
        }
        run->exitCode = code;
        run->finished = true;
        status = run->status;
    }
    // Once stopped is reported the dispatcher may return and `run` end:
    // the last report is made from copies.
    status.dwCurrentState = SERVICE_STOPPED;
    status.dwControlsAccepted = 0;
    status.dwCheckPoint = 0;
    status.dwWaitHint = 0;
    status.dwWin32ExitCode = code == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = static_cast<DWORD>(code);
    SetServiceStatus(handle, &status);
}

}  // namespace

int RunUnderServiceManager(const std::function<int(StopRequest*)>& body, std::ostream& err) {
    ServiceRun run;
    run.body = &body;
    current = &run;
    // A service of its own process: the table's name is not looked at.
    wchar_t name[] = L"";
    const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    const bool dispatched = StartServiceCtrlDispatcherW(table) != FALSE;
    const DWORD error = GetLastError();
    current = nullptr;
    if (!dispatched) {
        if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            err << "mirrowen sensor: --service is for the service manager to start (sc.exe "
                   "create ... binPath= \"...\\mirrowen.exe sensor run --service\"); from a "
                   "prompt run 'mirrowen sensor run'\n";
        } else {
            err << "mirrowen sensor: the service manager cannot be reached: "
                << SystemMessage(error) << "\n";
        }
        return 1;
    }
    const std::lock_guard<std::mutex> held(run.lock);
    if (!run.started || !run.failure.empty()) {
        const std::string why =
            run.failure.empty() ? "the service manager did not start the service" : run.failure;
        err << "mirrowen sensor: " << why << "\n";
        return 1;
    }
    return run.exitCode;
}

}  // namespace mirrowen_cli
