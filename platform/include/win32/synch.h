// Kernel handles, named mutexes, waits and pauses.
//
// A named mutex here marks that a name is in use: it exists while any process holds a handle
// to it, and vanishes with the last handle, also when a holder is killed. It has no owner:
// waiting on it is not supported (WaitForSingleObject fails). "Global\" names are shared by
// every user of the machine; other names (and "Local\" ones) belong to the user.
// The layer's own: "Folder\<folder>\<name>" is a name of that folder. For a folder that only
// the user may write (or one the user cannot write) it belongs to the user, as other names do,
// and the same Windows path of two users' folders names two names; for a folder that others
// may write too it is shared with those who may write the folder, and nobody else can hold it.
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
