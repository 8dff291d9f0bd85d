// The dialog class: its window procedure and the dialog's default message processing.
#include "user/dialog_state.h"
#include "user/window_class.h"

using namespace plat::user;
namespace gdi = plat::gdi;

namespace {

// Messages whose answer the dialog procedure returns directly instead of DWLP_MSGRESULT.
bool answers_directly(UINT message) {
    // The sender of a colour message needs the brush itself. DWLP_MSGRESULT is cleared before each
    // call, so reading it instead would give null unless the procedure had set it as well.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

void focus_control(HWND dialog, HWND control) {
    if (!control) return;
    // Recorded before SetFocus, since the messages that call sends may run code that restores the
    // saved focus.
    if (DialogState* state = dialog_state(dialog)) state->saved_focus = control;
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL, such as the edit control, get their whole text
    // selected, so typing replaces it.
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

void restore_focus(HWND dialog) {
    DialogState* state = dialog_state(dialog);
    if (!state) return;
    HWND target = state->saved_focus;
    // The saved control may have been destroyed or moved elsewhere since; then the first tab stop
    // takes its place. If there is none, the focus stays where it is.
    if (!target || !IsWindow(target) || !IsChild(dialog, target))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (target) {
        state->saved_focus = target;
        SetFocus(target);
    }
}

} // namespace

namespace plat::user {

LRESULT CALLBACK dialog_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) {
        Window* w = find_window(hwnd);
        auto state = std::make_unique<DialogState>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        // The creation parameter must point to a DialogCreation, as it is cast without a check.
        if (cs && cs->lpCreateParams)
            state->proc = static_cast<const DialogCreation*>(cs->lpCreateParams)->proc;
        // DefDlgProcA reads the procedure from this window slot on every message, so storing
        // another one there takes effect at once.
        SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(state->proc));
        w->data = std::move(state);
        return 0;
    }
    return DefDlgProcA(hwnd, message, wparam, lparam);
}

} // namespace plat::user

LRESULT DefDlgProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC))) {
        // A procedure that returns true without setting a result thus answers 0. Messages sent to
        // the dialog from inside the procedure clear the slot too, so the result should be set
        // last.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hwnd, message, wparam, lparam);
        // The procedure may have destroyed the window, and then neither its slots nor its state
        // may be touched.
        if (!IsWindow(hwnd)) return handled;
        if (handled)
            return answers_directly(message) ? handled : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    DialogState* state = dialog_state(hwnd);
    switch (message) {
    case WM_ERASEBKGND: {
        // The dialog asks itself for the brush, which gives its own procedure the chance to choose
        // the background before the default colours apply.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hwnd, WM_CTLCOLORDLG, wparam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wparam), &rc, brush);
        return 1;
    }
    case WM_SETFONT:
        if (state) {
            // An owned font is deleted only when a different one replaces it; setting the same
            // font again keeps both it and the ownership.
            if (state->owns_font && state->font && state->font != reinterpret_cast<HFONT>(wparam)) {
                DeleteObject(state->font);
                state->owns_font = false;
            }
            state->font = reinterpret_cast<HFONT>(wparam);
        }
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_CLOSE: {
        // The close box means Cancel, unless a Cancel button exists and is disabled.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Nothing is destroyed here: the procedure gets the Cancel command and decides whether to
        // end the dialog.
        if (!cancel || IsWindowEnabled(cancel))
            SendMessageA(hwnd, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) {
            restore_focus(hwnd);
        } else if (state) {
            // On deactivation the focused control is remembered, so the next activation can return
            // to it.
            if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus)) state->saved_focus = focus;
        }
        return 0;
    case WM_SETFOCUS:
        restore_focus(hwnd);
        return 0;
    case WM_NEXTDLGCTL: {
        // The low parameter decides what the first one means: a control's handle when nonzero,
        // otherwise a direction, where nonzero goes to the previous tab stop.
        HWND target = lparam ? reinterpret_cast<HWND>(wparam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wparam != 0);
        focus_control(hwnd, target);
        return 0;
    }
    case DM_GETDEFID:
        // An id of zero counts as no default button.
        return state && state->default_id ? MAKELONG(state->default_id, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (state) state->default_id = WORD(wparam);
        return TRUE;
    case WM_GETDLGCODE:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}
