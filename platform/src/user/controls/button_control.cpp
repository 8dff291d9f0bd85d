// The BUTTON class: push buttons, owner-drawn buttons and group boxes.
#include "user/controls/control_paint.h"
#include "user/window.h"
#include "user/window_class.h"

namespace plat::user {

namespace {

// What a button remembers between messages. pushed changes through set_pushed, which repaints,
// except in WM_KILLFOCUS, which clears it and repaints by itself.
struct ButtonState : ClassData {
    HFONT font = nullptr;
    bool pushed = false; // pressed by the mouse or the space bar
    bool focused = false;
};

ButtonState& state_of(HWND hwnd) {
    return class_data<ButtonState>(hwnd);
}

// Read from the window's style at each call, so a type set by BM_SETSTYLE counts from the next
// message on.
DWORD type_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

void redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Repaints only on a real change, since WM_MOUSEMOVE calls this for every move while the mouse is
// captured and a held space bar repeats WM_KEYDOWN.
void set_pushed(HWND hwnd, bool pushed) {
    ButtonState& s = state_of(hwnd);
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    redraw(hwnd);
}

// The parent handles the click before this returns and may destroy the button meanwhile, so
// callers finish their own state changes first and do not touch the window afterwards.
void notify_click(HWND hwnd) {
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
}

// The parent draws straight into the DC of this paint. The structure lives on the stack, so it is
// valid only while the message is being handled.
void paint_owner_drawn(HWND hwnd, HDC hdc, const RECT& client, const ButtonState& s) {
    UINT state = 0;
    if (s.pushed) state |= ODS_SELECTED;
    if (s.focused) state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(hwnd)),
                       0,          ODA_DRAWENTIRE,
                       state,      hwnd,
                       hdc,        client,
                       0};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void paint_push(HWND hwnd, HDC hdc, const RECT& client, const ButtonState& s,
                const std::string& text) {
    HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORBTN);
    if (brush) FillRect(hdc, &client, brush);
    RECT face = client;
    // The black frame of a default button takes one pixel from each side, and the face, edge,
    // label and focus rectangle all fit inside what is left.
    if (type_of(hwnd) == BS_DEFPUSHBUTTON) {
        draw_frame(hdc, face, RGB(0, 0, 0));
        InflateRect(&face, -1, -1);
    }
    fill(hdc, face, GetSysColor(COLOR_BTNFACE));
    draw_edge(hdc, face, s.pushed);
    RECT label = face;
    // The label moves one pixel right and down to look pressed; the focus rectangle is measured
    // from the face and stays put.
    if (s.pushed) OffsetRect(&label, 1, 1);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(hdc, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focused) {
        RECT focus = face;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void paint_group_box(HWND hwnd, HDC hdc, const RECT& client, const std::string& text) {
    HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The frame's top edge runs through the middle of the caption: text 16 pixels high puts it 8
    // below the client's top.
    const int line = extent.cy / 2;
    RECT frame{client.left, client.top + line, client.right, client.bottom};
    draw_frame(hdc, frame, GetSysColor(COLOR_BTNSHADOW));
    // A light frame one pixel inside the dark one gives the etched look.
    InflateRect(&frame, -1, -1);
    draw_frame(hdc, frame, GetSysColor(COLOR_BTNHIGHLIGHT));
    if (text.empty()) return;
    // The frame is drawn first, and this rectangle then clears the line behind the caption. It
    // leaves 2 pixels on each side of the text: 40 pixels of text make it 44 wide.
    RECT caption{client.left + 8, client.top, client.left + 8 + extent.cx + 4,
                 client.top + extent.cy};
    if (brush) FillRect(hdc, &caption, brush);
    // Comes after control_colors so that the grey of a disabled box wins over a text colour set
    // there.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    TextOutA(hdc, caption.left + 2, caption.top, text.c_str(), static_cast<int>(text.size()));
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    ButtonState& s = state_of(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    Window* w = find_window(hwnd);
    // A copy, because painting sends messages to the parent, whose handler may change the window's
    // text.
    const std::string text = w->text;
    // Selected before any painting, as the group box measures its caption with the DC's current
    // font.
    HGDIOBJ old_font = select_font(hdc, s.font);
    switch (type_of(hwnd)) {
    case BS_OWNERDRAW:
        paint_owner_drawn(hwnd, hdc, client, s);
        break;
    case BS_GROUPBOX:
        paint_group_box(hwnd, hdc, client, text);
        break;
    default:
        paint_push(hwnd, hdc, client, s, text);
        break;
    }
    if (old_font) SelectObject(hdc, old_font);
    EndPaint(hwnd, &ps);
}

// Tells the dialog code which buttons can take or lose the default role. A group box answers as
// static because it takes no input.
LRESULT dialog_code(HWND hwnd) {
    switch (type_of(hwnd)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

} // namespace

LRESULT CALLBACK button_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETFONT || message == WM_GETFONT)
        return answer_font_message(state_of(hwnd).font, hwnd, message, wparam, lparam);
    const bool group = type_of(hwnd) == BS_GROUPBOX;
    switch (message) {
    case WM_CREATE:
        state_of(hwnd);
        return 0;
    case WM_SETTEXT: {
        // The default procedure runs first so that the repaint finds the new text.
        const LRESULT r = DefWindowProcA(hwnd, message, wparam, lparam);
        redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        redraw(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return dialog_code(hwnd);
    case WM_SETFOCUS:
        state_of(hwnd).focused = true;
        redraw(hwnd);
        return 0;
    case WM_KILLFOCUS:
        state_of(hwnd).focused = false;
        // Losing the focus cancels a press: with pushed cleared and the capture released, the
        // later button-up or key-up sends no click.
        state_of(hwnd).pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (group) return 0;
        SetFocus(hwnd);
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button.
        SetCapture(hwnd);
        set_pushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            RECT client;
            GetClientRect(hwnd, &client);
            // Captured moves can lie left of or above the window, so the words are read as signed:
            // 0xFFFB is -5, not 65531.
            const int x = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lparam)));
            const int y = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lparam)));
            // Dragging off the button lifts it and dragging back presses it again.
            set_pushed(hwnd, x >= 0 && y >= 0 && x < client.right && y < client.bottom);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            ReleaseCapture();
            // Read before set_pushed clears it; it is false when the mouse was let go outside, and
            // then no click is sent.
            const bool was_pushed = state_of(hwnd).pushed;
            set_pushed(hwnd, false);
            if (was_pushed) notify_click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_SPACE && !group) set_pushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // The click comes on release, and only if the press was seen here and not cancelled, so a
        // space bar pressed in another window does nothing.
        if (wparam == VK_SPACE && state_of(hwnd).pushed) {
            set_pushed(hwnd, false);
            notify_click(hwnd);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case BM_CLICK:
        notify_click(hwnd);
        return 0;
    case BM_GETSTATE:
        return (state_of(hwnd).pushed ? BST_PUSHED : 0) | (state_of(hwnd).focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        set_pushed(hwnd, wparam != 0);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // Only the low 16 bits, the button's own styles, are replaced; the general window styles
        // above them stay.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFF) | (wparam & 0xFFFF)));
        if (lparam) redraw(hwnd);
        return 0;
    }
    case WM_PAINT:
        paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace plat::user
