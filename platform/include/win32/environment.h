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
