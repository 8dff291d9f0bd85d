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

// Console control events: Ctrl-C (SIGINT) and the request to end (SIGTERM).
constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_CLOSE_EVENT = 2;

using PHANDLER_ROUTINE = BOOL(WINAPI*)(DWORD event);

// Adds (add TRUE) or removes a handler of the two events. Handlers run on a thread of the
// layer's own, the last one added first, until one answers TRUE; when none does, the process
// ends as the signal ends it. A Ctrl-C typed on a terminal reaches every process of its
// foreground job, as Windows gives it to every process of the console.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// Sends the event to the process with that id (one this process started; on Windows the root
// of a process group): CTRL_C_EVENT as SIGINT, CTRL_CLOSE_EVENT as SIGTERM.
BOOL GenerateConsoleCtrlEvent(DWORD event, DWORD process_id);
