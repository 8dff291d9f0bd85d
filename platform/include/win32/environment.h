// What the process learns about its surroundings: its own program file, environment
// variables and the system's language.
#pragma once

#include "win32/base.h"

// The running program's path in Windows form; only the null module (this program) is known.
// A path that does not fit is cut to size - 1 characters and a zero byte, the result is size
// and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// The value's length without its zero byte; when it does not fit, the size it needs with the
// zero byte (the buffer is left alone); 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
// Names are case-sensitive, as Linux has them; values are turned into Windows-1250.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// 1045 (Polish) when the locale named by LC_ALL, else LC_MESSAGES, else LANG (the first one
// set and not empty) is Polish, else 1033.
LANGID GetSystemDefaultLangID();

// The user's known folders, as the shell names them. CSIDL_LOCAL_APPDATA is where a program
// keeps what it records for this user on this machine: $XDG_STATE_HOME when it is an absolute
// path, else ~/.local/state. The folder need not exist yet.
using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;

// S_OK with the folder's path (a Linux path, in Windows-1250) in path, which holds MAX_PATH
// bytes; E_FAIL for another folder, a null path, no home folder, or a path that does not fit.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
