// The STATIC class: text (left, centred, right; wrapped or not) and bitmap pictures.
#include "user/controls/control_kinds.h"
#include "user/controls/control_paint.h"
#include "user/window.h"
#include "user/window_class.h"

namespace plat::user {

namespace {

// Holds bare handles: this control deletes neither the font nor the image, so whoever set them
// must keep them alive while they are shown.
struct StaticState : ClassData {
    HFONT font = nullptr;
    HGDIOBJ image = nullptr;
};

StaticState& state_of(HWND hwnd) {
    return class_data<StaticState>(hwnd);
}

DWORD type_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

void paint_bitmap(HDC hdc, HBITMAP bitmap) {
    BITMAP info{};
    // GetObjectA returns zero for a handle that is no bitmap, and then nothing is drawn.
    if (!bitmap || !GetObjectA(bitmap, sizeof(info), &info)) return;
    HDC memory = CreateCompatibleDC(hdc);
    // A bitmap can be drawn from only while selected into a memory device context, and into only
    // one at a time. It is therefore selected out again before the context goes.
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Left, centred and right text wraps at the control's width; only SS_LEFTNOWORDWRAP stays on one
// line.
UINT text_format(HWND hwnd, DWORD type) {
    UINT format = DT_EXPANDTABS;
    switch (type) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    // Without this flag DrawTextA takes an ampersand as the mark for an underlined letter.
    if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    StaticState& s = state_of(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // The parent's answer also sets the text colour, so it must come before the text is drawn and
    // before the grey of a disabled control replaces it.
    HBRUSH brush = control_colors(hwnd, hdc, WM_CTLCOLORSTATIC);
    const DWORD type = type_of(hwnd);
    if (brush) FillRect(hdc, &client, brush);
    if (type == SS_BITMAP) {
        paint_bitmap(hdc, static_cast<HBITMAP>(s.image));
    } else if (static_shows_text(type)) {
        HGDIOBJ old_font = select_font(hdc, s.font);
        if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        const std::string text = find_window(hwnd)->text;
        // A length of -1 makes DrawTextA stop at the first zero byte.
        DrawTextA(hdc, text.c_str(), -1, &client, text_format(hwnd, type));
        if (old_font) SelectObject(hdc, old_font);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK static_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETFONT || message == WM_GETFONT)
        return answer_font_message(state_of(hwnd).font, hwnd, message, wparam, lparam);
    switch (message) {
    case WM_CREATE:
        state_of(hwnd);
        return 0;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcA(hwnd, message, wparam, lparam);
        // Default processing only stores the text, so the control has to ask for its own repaint.
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case STM_SETIMAGE: {
        StaticState& s = state_of(hwnd);
        HGDIOBJ old = s.image;
        s.image = reinterpret_cast<HGDIOBJ>(lparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Handing back the previous image lets the sender free it, as nothing else here does.
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(state_of(hwnd).image);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog code that this is a static control, which takes no keyboard input.
        return DLGC_STATIC;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace plat::user
