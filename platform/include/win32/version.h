// The system's version, as the Windows family reports it. The layer presents itself as the
// NT platform at version 6.2, the value that version query answers on current systems.
#pragma once

#include "win32/base.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize; // must be sizeof(OSVERSIONINFOA), 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOA) == 148);

// FALSE with ERROR_INSUFFICIENT_BUFFER when the size field is not 148.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
