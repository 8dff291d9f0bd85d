// The basic Win32 types, constants and the per-thread last error.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LANGID = WORD;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Kernel objects (mutexes, processes) share one handle type.
struct KernelObject;
using HANDLE = KernelObject*;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;

// Windows and device contexts: the window layer and GDI both hand these out.
struct WindowObject;
using HWND = WindowObject*;
struct DeviceContextObject;
using HDC = DeviceContextObject*;

using COLORREF = DWORD; // 0x00BBGGRR
// Red sits in the lowest byte, the reverse of the usual RRGGBB hex notation: RGB(0x12, 0x34, 0x56)
// gives 0x00563412. The top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return DWORD(r) | (DWORD(g) << 8) | (DWORD(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return BYTE((c >> 16) & 0xFF);
}

// By the Win32 convention right and bottom lie just outside the rectangle, so the width is right -
// left with no 1 added.
struct RECT {
    LONG left, top, right, bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
struct POINT {
    LONG x, y;
};
using LPPOINT = POINT*;
struct SIZE {
    LONG cx, cy;
};
using LPSIZE = SIZE*;

#define WINAPI
#define CALLBACK

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// Counts the terminating zero: a buffer of this size, such as cFileName in find_file.h, holds at
// most 259 characters.
constexpr DWORD MAX_PATH = 260;
// A reinterpret_cast is no constant expression, hence an inline const instead of constexpr. The
// value is not null, so a null test does not catch a failed FindFirstFileA.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_MORE_DATA = 234;

// Read it straight after the failed call, since a later call on the same thread may overwrite the
// value.
DWORD GetLastError();
void SetLastError(DWORD error);

constexpr WORD LOWORD(DWORD_PTR v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31 and drops whatever a 64-bit argument holds above them. The result is
// unsigned: a packed -1 comes out as 65535 until it is cast to a signed 16-bit type.
constexpr WORD HIWORD(DWORD_PTR v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(DWORD_PTR v) {
    return static_cast<BYTE>(v & 0xFF);
}
// Puts together what LOWORD and HIWORD take apart: MAKELONG(5, 2) is 0x00020005. The high word is
// widened to an unsigned type before the shift, so 0x8000 and above never land in the sign bit of
// an int.
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return DWORD(lo) | (DWORD(hi) << 16);
}
