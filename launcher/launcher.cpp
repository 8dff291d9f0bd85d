#include "launcher/launcher.h"

#include "win32/shell.h"
#include "win32/synch.h"
#include "win32/user.h"

int g_iRunProgramWaitLimitMs = 60000;

namespace {

constexpr DWORD kWaitStepMs = 100;

// Keeps the calling thread's windows painting and its timers firing during a wait.
void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace

int RunProgram(const char* file, const char* parameters, const char* directory, int wait) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = "open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = SW_SHOWNORMAL;

    const BOOL started = ShellExecuteExA(&info);
    if (started && wait) {
        int elapsed = 0;
        while (WaitForSingleObject(info.hProcess, kWaitStepMs) != WAIT_OBJECT_0) {
            DispatchWaitingMessages();
            elapsed += static_cast<int>(kWaitStepMs);
            if (elapsed > g_iRunProgramWaitLimitMs) break;
        }
    }
    // The caller gets no handle, so it is closed here rather than left open for the process's
    // lifetime; the program goes on running.
    if (info.hProcess) CloseHandle(info.hProcess);
    return started;
}
