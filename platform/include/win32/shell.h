// Starting programs, the way the shell's "open" verb does.
//
// No shell is involved: the file is run directly, with the parameters split as a Windows
// command line is split, in the given working directory (the caller's current one when none
// is given). A bare file name means a file in the caller's current directory; the PATH is not
// searched. A file whose name ends in ".exe" is a program and gets its owner's execute bit
// when it lacks one; any other file must already be executable. A file that cannot be run
// here fails the start, and the failure is reported by the call itself.
#pragma once

#include "win32/base.h"
#include "win32/registry.h"
#include "win32/user.h" // show states (SW_SHOWNORMAL)

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

// hInstApp after a failed start; a started program gives a value above 32.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_BADFORMAT = 11;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // the new process, with SEE_MASK_NOCLOSEPROCESS; close it with CloseHandle
};
using LPSHELLEXECUTEINFOA = SHELLEXECUTEINFOA*;

// Only the verb "open" (or none) is known. nShow is accepted and not applied.
BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info);
