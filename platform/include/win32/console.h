// The process's standard streams. Texts are Windows-1250, as every text of the program; they
// reach the stream in the locale's encoding, as a terminal shows them. Unlike Windows, the
// console calls also write to a stream that is a pipe or a file (a script's or the journal's).
#pragma once

#include "win32/base.h"

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2; // a terminal
constexpr DWORD FILE_TYPE_PIPE = 3;

// The stream's handle, the same one for every call; it is never closed.
HANDLE GetStdHandle(DWORD which);
DWORD GetFileType(HANDLE handle);
// Writes count bytes of Windows-1250 text; written gets the number of those bytes taken. No
// control character but the line feed reaches the stream (a text cannot move a cursor).
BOOL WriteConsoleA(HANDLE output, const void* text, DWORD count, LPDWORD written, LPVOID reserved);
