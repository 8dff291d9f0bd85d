// Kernel handles, named mutexes, waits and pauses.
//
// A named mutex here marks that a name is in use: it exists while any process holds a handle
// to it, and vanishes with the last handle, also when a holder is killed. It has no owner:
// waiting on it is not supported (WaitForSingleObject fails). "Global\" names are shared by
// every user of the machine; other names (and "Local\" ones) belong to the user.
#pragma once

#include "win32/base.h"
#include "win32/security.h"

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// The handle; GetLastError() is ERROR_ALREADY_EXISTS when the name was in use already, else
// ERROR_SUCCESS. NULL on failure (ERROR_ACCESS_DENIED when the name belongs to a place this
// user may not use).
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name);
// NULL with ERROR_FILE_NOT_FOUND when no process holds the name.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD milliseconds);
