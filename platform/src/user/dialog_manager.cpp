// The dialog manager: the keys that move the focus and press the dialog's buttons.
#include "user/dialog_state.h"

#include <vector>

namespace {

// The control's own WS_VISIBLE bit is tested, not whether it can be seen, so tab stops are found
// while the dialog is still hidden during creation.
bool is_tab_stop(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// An id without a control is still sent, with a null handle, so Escape reaches the procedure as
// IDCANCEL in a dialog that has no Cancel button.
void press_button(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return; // a disabled button cannot be pressed
    SendMessageA(dialog, WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default button, else IDOK.
int enter_target(HWND dialog, HWND focus, LRESULT code) {
    if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return GetDlgCtrlID(focus);
    const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD_PTR>(def)) == DC_HASDEFID)
        return LOWORD(static_cast<DWORD_PTR>(def));
    return IDOK;
}

} // namespace

namespace plat::user {

// The message is handled at once without passing through the queue. When the focus is outside the
// dialog, the dialog itself becomes the target, because IsDialogMessageA turns down other windows.
void press_dialog_key(HWND dialog, WPARAM virtual_key) {
    HWND focus = GetFocus();
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    MSG msg{target, WM_KEYDOWN, virtual_key, 1, GetTickCount(), {}};
    if (!IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace plat::user

// The given control joins the list even if it is no tab stop, to mark where the search starts.
// Forward from the last of three, (2 + 1) % 3 = 0 wraps to the first; with no control found, the
// search starts at either end.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (is_tab_stop(c) || c == control) stops.push_back(c);
    if (stops.empty()) return nullptr;
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control) at = i;
    const size_t n = stops.size();
    // The last of the n steps lands on the control itself, so a sole tab stop is its own
    // successor.
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (at == n)
            i = previous ? n - step : step - 1;
        else
            i = previous ? (at + n - step) % n : (at + step) % n;
        if (is_tab_stop(stops[i])) return stops[i];
    }
    return nullptr;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN) return FALSE;

    // The control has first claim on the key: one that wants all keys keeps Enter and Escape too.
    const LRESULT code =
        SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTALLKEYS) return FALSE;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return FALSE;
        SendMessageA(dialog, WM_NEXTDLGCTL, (GetKeyState(int(VK_SHIFT)) & 0x8000) ? 1 : 0, FALSE);
        return TRUE;
    case VK_RETURN:
        press_button(dialog, enter_target(dialog, GetFocus(), code));
        return TRUE;
    case VK_ESCAPE:
        press_button(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
