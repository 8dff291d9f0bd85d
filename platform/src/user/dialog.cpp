// Dialogs from templates: creation, the modal loop, EndDialog.
#include "user/dialog_state.h"
#include "user/display/display.h"

#include <cstring>

using namespace plat::user;
namespace gdi = plat::gdi;

namespace plat::user {

// A font made from the template is marked by owns_font and goes with the dialog; any other font is
// left to whoever made it.
DialogState::~DialogState() {
    if (owns_font && font) DeleteObject(font);
}

// Null both for a handle without a window and for a window whose data is of another class. The
// pointer is good only while the window lives, so callers look it up again after sending messages.
DialogState* dialog_state(HWND dialog) {
    Window* w = find_window(dialog);
    return w ? dynamic_cast<DialogState*>(w->data.get()) : nullptr;
}

// A dialog that was ended but whose window still exists counts as closed.
bool dialog_is_open(HWND dialog) {
    const DialogState* state = dialog_state(dialog);
    return state && !state->ended;
}

} // namespace plat::user

namespace {

// Null when the template names no font. The negative height asks for a character height instead of
// a cell height, and 36 is half the divisor, for rounding: 8 points give (768 + 36) / 72 = 11, so
// -11.
HFONT create_dialog_font(const DLGTEMPLATEDATA& dialog) {
    if (!dialog.fontName) return nullptr;
    LOGFONTA lf{};
    // Points at 96 pixels an inch, rounded, as the system sizes a dialog font.
    lf.lfHeight = -((dialog.fontSize * 96 + 36) / 72);
    lf.lfWeight = 400;
    lf.lfCharSet = 1; // DEFAULT_CHARSET
    // The structure starts zeroed and the last byte is never written, so a name that is too long
    // is cut but still terminated.
    std::strncpy(lf.lfFaceName, dialog.fontName, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP load_bitmap_resource(UINT id) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_BITMAP);
    if (!found) return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(LockResource(LoadResource(nullptr, found)));
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A zero biClrUsed means a full table up to 8 bits a pixel (4 bits: 16 entries, 8 bits: 256)
    // and no table above that. The pixels start right after the table.
    const DWORD colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    const auto* bits = reinterpret_cast<const BYTE*>(info) + h.biSize + colors * sizeof(RGBQUAD);
    // A negative height marks rows stored top down; the bitmap itself needs the plain size.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, h.biWidth, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetDIBitsToDevice(memory, 0, 0, static_cast<DWORD>(h.biWidth), static_cast<DWORD>(height), 0, 0,
                      0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
    // The bitmap must leave the memory DC before it is handed out, as it can be selected into only
    // one DC at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

POINT dialog_position(const DLGTEMPLATEDATA& dialog, HWND owner, int width, int height) {
    RECT area;
    if (owner && !(dialog.style & WS_CHILD)) {
        GetWindowRect(owner, &area);
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    // Tested before the 0, 0 case, so a child at 0, 0 stays in its parent's corner instead of
    // being centred.
    if (dialog.style & WS_CHILD)
        return {DialogUnitsToPixelsX(dialog.x), DialogUnitsToPixelsY(dialog.y)};
    // A position of 0, 0 asks for centring over the owner, or on the screen without one: an owner
    // spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    if (dialog.x == 0 && dialog.y == 0)
        return {area.left + (area.right - area.left - width) / 2,
                area.top + (area.bottom - area.top - height) / 2};
    return {area.left + DialogUnitsToPixelsX(dialog.x), area.top + DialogUnitsToPixelsY(dialog.y)};
}

} // namespace

// Builds the dialog hidden, then sets the font, creates the controls, sends WM_INITDIALOG and
// shows it last. The messages on the way run the dialog's own code, which may destroy the window,
// hence the repeated IsWindow checks and the null result.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATEDATA* dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int width = DialogUnitsToPixelsX(dialog->cx);
    const int height = DialogUnitsToPixelsY(dialog->cy);
    const POINT at = dialog_position(*dialog, owner, width, height);
    // Lives on this stack frame, so WM_CREATE must copy what it needs from it before
    // CreateWindowExA returns.
    DialogCreation creation{proc};
    // WS_VISIBLE is held back so the dialog does not appear without its controls; the template's
    // flag is looked at again at the end.
    HWND hwnd = CreateWindowExA(dialog->exStyle, WC_DIALOG, dialog->caption ? dialog->caption : "",
                                dialog->style & ~WS_VISIBLE, at.x, at.y, width, height, owner,
                                nullptr, instance, &creation);
    if (!hwnd) return nullptr;

    if (HFONT font = create_dialog_font(*dialog)) {
        // The state is looked up afresh on each side of WM_SETFONT, since handling the message
        // could destroy it. The destructor needs both fields to delete the font.
        if (DialogState* state = dialog_state(hwnd)) state->owns_font = true;
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (DialogState* state = dialog_state(hwnd)) state->font = font;
    }
    // Asked of the window instead of reusing the font above, so controls get whatever the dialog
    // reports, even when the template names none.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    for (UINT i = 0; i < dialog->itemCount && IsWindow(hwnd); ++i) {
        const DLGITEMTEMPLATEDATA& item = dialog->items[i];
        HWND control = CreateWindowExA(
            item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
            DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
            DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy), hwnd,
            reinterpret_cast<void*>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        // One control that cannot be created fails the whole dialog; destroying the window takes
        // the earlier controls with it.
        if (!control) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The low style bits mean different things in each window class, so a match on them counts
        // only together with the class name.
        if ((item.style & SS_TYPEMASK) == SS_BITMAP && item.image &&
            std::strcmp(item.className, WC_STATIC) == 0)
            if (HBITMAP bitmap = load_bitmap_resource(item.image))
                SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        // If several buttons carry the default style, the last one in the template wins.
        if (std::strcmp(item.className, WC_BUTTON) == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (DialogState* state = dialog_state(hwnd)) state->default_id = WORD(item.id);
    }
    if (!IsWindow(hwnd)) return nullptr;

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // WM_INITDIALOG is sent even when there is no tab stop. A zero answer means the procedure
    // placed the focus itself, so it is left alone.
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first &&
        IsWindow(hwnd)) {
        // The dialog left the focus to the system: it goes to the first tab stop.
        if (DialogState* state = dialog_state(hwnd)) state->saved_focus = first;
        // TRUE says that wParam is a control handle, not a direction to move in.
        SendMessageA(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
    if (!IsWindow(hwnd)) return nullptr;
    // A dialog ended during WM_INITDIALOG stays hidden, but its handle is still returned so that
    // the modal caller can read the result.
    DialogState* state = dialog_state(hwnd);
    // A dialog that showed itself while it was set up (without taking the focus, say) stays as
    // it showed itself.
    if ((dialog->style & WS_VISIBLE) && state && !state->ended && !IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

// Returns the value given to EndDialog, -1 when the dialog could not be created, or IDCANCEL when
// its window vanished or a quit message came first.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGTEMPLATEDATA* dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
    // An owner that was already disabled is not touched, so an inner dialog does not enable a
    // window that an outer one holds disabled.
    const bool disable_owner = owner && IsWindowEnabled(owner);
    if (disable_owner) EnableWindow(owner, FALSE);
    HWND hwnd = CreateDialogIndirectParamA(instance, dialog, owner, proc, param);
    if (!hwnd) {
        if (disable_owner) EnableWindow(owner, TRUE);
        return -1;
    }
    DialogState* state = dialog_state(hwnd);
    // A modal dialog is shown even if its template lacks WS_VISIBLE, unless it has already ended;
    // then the loop below never runs.
    if (state && !state->ended && !IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);

    // The modal loop: the dialog's own keys go to the dialog manager; every other message,
    // timers and other windows' painting included, is dispatched as usual. A display that
    // shows the dialog in another form as well (on a terminal, or to nobody) acts on it from
    // here, through the same dialog manager.
    std::unique_ptr<DialogForm> form =
        state && !state->ended ? display().modal_form(hwnd) : nullptr;
    MSG msg;
    bool quit = false;
    int quit_code = 0;
    // Looked up on every round because any message may destroy the window, and the state with it.
    while ((state = dialog_state(hwnd)) && !state->ended) {
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            quit = true;
            quit_code = static_cast<int>(msg.wParam);
            break;
        }
        if (form && form->take(msg)) continue;
        if (!IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The form goes while the dialog's window may still exist, since it works on that handle.
    form.reset();
    INT_PTR result = state ? state->result : IDCANCEL;
    // Without EndDialog the stored result is still its initial 0, which would not read as a
    // cancel.
    if (quit && state && !state->ended) result = IDCANCEL;
    // The owner must be enabled before the dialog is destroyed; otherwise the system, looking for
    // a window to activate, would pass it over.
    if (disable_owner) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    // A quit request seen here belongs to the loop outside.
    if (quit) PostQuitMessage(quit_code);
    return result;
}

// Only marks the dialog and hides it; the modal loop sees the mark, leaves and destroys the
// window. A second call before that replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = dialog_state(dialog);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Set before hiding, so code that runs while the window hides already finds the dialog closed.
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    // Wake the modal loop if it sleeps; the message itself does nothing.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    return SetWindowTextA(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

// A missing control gives 0, which callers cannot tell from a control that answered 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wparam, lparam) : 0;
}
