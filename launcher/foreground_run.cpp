#include "launcher/foreground_run.h"

#include "win32/console.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/synch.h"

#include <atomic>

namespace {

// The program being waited for; 0 while there is none.
std::atomic<DWORD> g_foregroundProgram{0};

// Ctrl-C and the request to end go on to the program, which ends its run as Stop does; this
// process stays to report how it ended. A Ctrl-C typed on the terminal reaches the program
// directly as well: a run takes its first Stop only.
BOOL WINAPI PassOn(DWORD event) {
    const DWORD program = g_foregroundProgram.load();
    if (program) GenerateConsoleCtrlEvent(event, program);
    return TRUE;
}

} // namespace

bool StartedOnATerminal() {
    return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR &&
           GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
}

int RunProgramInForeground(const char* file, const char* parameters, const char* directory) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = SW_SHOWNORMAL;
    // Passed on from before the start, so that no Ctrl-C in between ends this process alone.
    SetConsoleCtrlHandler(PassOn, TRUE);
    if (!ShellExecuteExA(&info)) {
        SetConsoleCtrlHandler(PassOn, FALSE);
        return -1;
    }
    g_foregroundProgram = GetProcessId(info.hProcess);
    WaitForSingleObject(info.hProcess, INFINITE);
    g_foregroundProgram = 0;
    DWORD status = 1;
    GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    SetConsoleCtrlHandler(PassOn, FALSE);
    return static_cast<int>(status);
}
