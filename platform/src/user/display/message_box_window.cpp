#include "user/display/message_box_window.h"

#include "user/display/message_box_log.h"
#include "user/thread_queue.h"
#include "user/window.h"
#include "win32/dialog.h"
#include "win32/gdi_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace plat::user {

namespace {

struct Button {
    int id;
    std::string label;
};

// The type's buttons with their labels in the system's language.
std::vector<Button> buttons_of(UINT type) {
    std::vector<Button> buttons;
    for (int id : plat::ui::message_box_buttons(type))
        buttons.push_back({id, plat::ui::button_label(id)});
    return buttons;
}

struct Box {
    HWND owner;
    UINT type;
    std::vector<Button> buttons;
    int default_id;
};

// This has to differ from the button ids: the text is the first control, and GetDlgItem looks up
// the default button by id.
constexpr int kTextId = 0xFFFF;

// The answer a button or Escape gives: Escape and the close box mean Cancel when the box
// has a Cancel button, OK when OK is its only button, and nothing otherwise.
int answer_of(const Box& box, int id) {
    for (const Button& b : box.buttons)
        if (b.id == id) return id;
    // The dialog manager sends IDCANCEL for Escape whether or not such a button exists. A Yes/No
    // box gets 0 here and stays open.
    if (id == IDCANCEL && box.buttons.size() == 1 && box.buttons[0].id == IDOK) return IDOK;
    return 0;
}

// The box pointer is null for messages that arrive before WM_INITDIALOG, hence the checks in the
// other cases.
INT_PTR CALLBACK box_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        box = reinterpret_cast<Box*>(lparam);
        // The pointer is stored before anything is sent, since those messages can come back into
        // this procedure.
        SetWindowLongPtrA(hwnd, DWLP_USER, lparam);
        SendMessageA(hwnd, DM_SETDEFID, static_cast<WPARAM>(box->default_id), 0);
        SendMessageA(hwnd, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(hwnd, box->default_id)), TRUE);
        // FALSE keeps the focus on the default button; TRUE would have it moved to the first tab
        // stop, the wrong button when the second is the default.
        return FALSE;
    case WM_COMMAND:
        if (box && HIWORD(wparam) == BN_CLICKED)
            if (const int answer = answer_of(*box, LOWORD(wparam))) EndDialog(hwnd, answer);
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // The owner may colour its message boxes.
        if (box && box->owner && IsWindow(box->owner))
            return static_cast<INT_PTR>(
                SendMessageA(box->owner, WM_CTLCOLORMSGBOX, wparam, lparam));
        return FALSE;
    default:
        return FALSE;
    }
}

// The width in pixels of the widest line, measured with the font a screen DC starts with. Both CR
// and LF end a line, so a CR LF pair only adds an empty piece of width 0.
int text_width(const char* text) {
    HDC hdc = GetDC(nullptr);
    int widest = 0;
    const char* line = text;
    while (*line) {
        const char* end = std::strpbrk(line, "\r\n");
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        SIZE size{0, 0};
        GetTextExtentPoint32A(hdc, line, length, &size);
        widest = std::max(widest, static_cast<int>(size.cx));
        if (!end) break;
        line = end + 1;
    }
    ReleaseDC(nullptr, hdc);
    return widest;
}

// A box asked for without an owner (by a worker thread) belongs to the window the user sees:
// the last shown top-level window of the thread that shows the box.
HWND owner_for(HWND asked) {
    if (asked && IsWindow(asked)) return asked;
    const std::vector<HWND> windows = top_level_windows_of(GetCurrentThreadId());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (IsWindowVisible(*it) && IsWindowEnabled(*it)) return *it;
    return nullptr;
}

int show(HWND asked_owner, const char* text, const char* caption, UINT type) {
    const HWND owner = owner_for(asked_owner);
    Box box{owner, type, buttons_of(type), 0};
    box.default_id = plat::ui::default_button(type);

    // Layout in dialog units: the text wraps at about 2/3 of a screen's width at most.
    const int text_cx = std::clamp(text_width(text) * 4 / 6 + 8, 120, 320);
    const int lines = 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n')) +
                      text_width(text) * 4 / 6 / text_cx;
    const int text_cy = lines * 8 + 4;
    const int button_cx = 50, button_cy = 14, gap = 6;
    const int buttons_cx = static_cast<int>(box.buttons.size()) * (button_cx + gap) - gap;
    const int cx = std::max(text_cx, buttons_cx) + 2 * 10;
    const int cy = 10 + text_cy + 10 + button_cy + 8;

    std::vector<DLGITEMTEMPLATEDATA> items;
    items.push_back({WC_STATIC, kTextId, text, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, 10, 10,
                     static_cast<short>(text_cx), static_cast<short>(text_cy), 0});
    short x = static_cast<short>((cx - buttons_cx) / 2);
    for (const Button& b : box.buttons) {
        const DWORD style =
            (b.id == box.default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_VISIBLE;
        items.push_back({WC_BUTTON, b.id, b.label.c_str(), style, 0, x,
                         static_cast<short>(cy - 8 - button_cy), static_cast<short>(button_cx),
                         static_cast<short>(button_cy), 0});
        x = static_cast<short>(x + button_cx + gap);
    }
    const DLGTEMPLATEDATA dialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 static_cast<short>(cx),
                                 static_cast<short>(cy),
                                 caption ? caption : "",
                                 "MS Shell Dlg",
                                 8,
                                 items.data(),
                                 static_cast<UINT>(items.size())};
    const INT_PTR answer = DialogBoxIndirectParamA(nullptr, &dialog, owner, box_procedure,
                                                   reinterpret_cast<LPARAM>(&box));
    return answer > 0 ? static_cast<int>(answer) : 0;
}

// The thread that shows windows: the owner's, else the first top-level window's.
DWORD window_thread(HWND owner) {
    if (DWORD thread = owner_thread_of(owner)) return thread;
    for (HWND top : top_level_windows())
        if (DWORD thread = owner_thread_of(top)) return thread;
    // With no window anywhere, the calling thread shows the box itself.
    return GetCurrentThreadId();
}

} // namespace

int windowed_message_box(HWND owner, const char* text, const char* caption, UINT type) {
    text = text ? text : "";
    const DWORD thread = window_thread(owner);
    if (thread == GetCurrentThreadId()) return show(owner, text, caption, type);
    auto queue = ThreadQueue::of_thread(thread);
    // Without a queue to hand the box to, it is shown on the calling thread rather than lost.
    if (!queue) return show(owner, text, caption, type);
    // The lambda copies the pointers, not the strings; the caller's text stays alive because this
    // call waits for the answer.
    return static_cast<int>(queue->call_on_thread(
        [=] { return static_cast<LRESULT>(show(owner, text, caption, type)); }));
}

void use_windowed_message_boxes() {
    plat::ui::set_message_box_presenter(windowed_message_box);
}

} // namespace plat::user
