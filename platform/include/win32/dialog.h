// Dialogs: templates, modal and modeless dialogs, and the dialog manager (focus, Tab,
// Enter and Escape).
#pragma once

#include "win32/controls.h"
#include "win32/message_box.h"
#include "win32/resource.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;

// A dialog template held in memory. Positions and sizes are dialog units: a horizontal unit
// is a quarter and a vertical unit an eighth of the dialog font's base units, which are
// 6 by 13 pixels (so 4 by 8 units make 6 by 13 pixels).
struct DLGITEMTEMPLATEDATA {
    LPCSTR className; // "BUTTON", "STATIC", "EDIT", "msctls_progress32", ...
    int id;           // -1 for a control that needs none
    LPCSTR text;
    DWORD style; // WS_CHILD is always added
    DWORD exStyle;
    short x, y, cx, cy;
    UINT image; // SS_BITMAP statics: the bitmap resource shown; 0 for none
};

struct DLGTEMPLATEDATA {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy; // x = y = 0: centred on the owner, or on the screen without one
    LPCSTR caption;
    LPCSTR fontName;
    WORD fontSize; // points
    const DLGITEMTEMPLATEDATA* items;
    UINT itemCount;
};

// Pixels of dialog units.
constexpr int DialogUnitsToPixelsX(int units) {
    return units * 6 / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return units * 13 / 8;
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATEDATA* dialog, HWND owner,
                                DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGTEMPLATEDATA* dialog, HWND owner,
                                DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Handles the dialog manager's keys (Tab, Shift+Tab, Enter, Escape) for a message meant for
// the dialog or one of its controls; TRUE when the message was used up.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
