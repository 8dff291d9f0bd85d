// Message boxes. Without a display, a message box prints its caption and text on standard
// error and takes its default button at once, so an unattended run never waits for a click
// that cannot come.
#pragma once

#include "win32/base.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button chosen; 0 when the box could not be shown.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Buttons carry their names in the system's language (Polish when the locale is Polish,
// else English), as the program's own text table gives them: the label of a button (IDOK to
// IDNO), with "&" before the letter that chooses it; null for a button it does not name.
// Without a table the English names are used.
using MessageBoxButtonNames = const char* (*)(int button, BOOL polish);
void SetMessageBoxButtonNames(MessageBoxButtonNames names);
