// The running process itself, and what it learns about the programs it started.
#pragma once

#include "win32/base.h"

// Ends the process at once with that exit status, whatever its other threads are doing:
// no destructor of a static object and no exit handler runs. What the C library still holds
// in its output buffers is written out first. Locks the process holds (named mutexes) go
// with it.
[[noreturn]] void ExitProcess(UINT exit_code);

// GetExitCodeProcess while the process runs.
constexpr DWORD STILL_ACTIVE = 259;

// The exit status of a process this one started (ShellExecuteExA's hProcess): STILL_ACTIVE
// while it runs; one that a signal ended counts as 128 and the signal's number, as a shell
// reports it.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
// The id of a process this one started; 0 for a handle that is none.
DWORD GetProcessId(HANDLE process);
