// The program's own resources (bitmaps, icons, dialog templates) and loading images from them.
//
// On Linux there is no resource section: the resource compiler's part is done by res/, which
// registers every resource of the program with RegisterResource when the program starts. The
// program is one module, so the module handles given to these calls are not examined.
#pragma once

#include "win32/base.h"

struct ResourceTag;
using HRSRC = ResourceTag*;
using HGLOBAL = HANDLE;

// A resource number passed where a name is expected: values below 0x10000 are numbers.
inline LPSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPSTR>(UINT_PTR(id));
}
inline LPSTR MAKEINTRESOURCE(WORD id) {
    return MAKEINTRESOURCEA(id);
}
inline bool IS_INTRESOURCE(LPCSTR name) {
    return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0;
}

inline const LPCSTR RT_BITMAP = MAKEINTRESOURCEA(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCEA(3);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCEA(5);
inline const LPCSTR RT_RCDATA = MAKEINTRESOURCEA(10);
// An icon resource holds a whole icon file (its directory and every image).
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCEA(14);

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Adds a resource of the program; the data must live as long as the process. Names and types
// are numbers (MAKEINTRESOURCEA) or strings, compared without regard to case. A second
// registration of the same type and name replaces the first. A bitmap is a DIB without its
// file header; an icon (RT_GROUP_ICON) is a whole icon file.
BOOL RegisterResource(LPCSTR type, LPCSTR name, const void* data, DWORD size);
inline BOOL RegisterResource(LPCSTR type, UINT id, const void* data, DWORD size) {
    return RegisterResource(type, MAKEINTRESOURCEA(id), data, size);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// A bitmap (HBITMAP; a DIB section of the resource's own format with LR_CREATEDIBSECTION,
// else a 32-bit device bitmap) or an icon (HICON), stretched to cx × cy when those are not
// 0. Icons of size 0 × 0 come at the system's icon size, 32 × 32.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
