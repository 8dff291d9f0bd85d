// What a window does with a message its procedure passes on.
#include "user/display/display.h"
#include "user/window.h"
#include "user/window_class.h"
#include "win32/paint.h"

#include <algorithm>
#include <cstring>

using namespace plat::user;
namespace gdi = plat::gdi;

namespace {

LRESULT copy_text(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0) return 0;
    // The size includes the closing zero: "hello" into 4 bytes gives "hel" and returns 3. The test
    // above rules out size 0, which would wrap around here.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

HBRUSH class_background(const Window& w) {
    void* background = w.window_class ? w.window_class->background : nullptr;
    const auto value = reinterpret_cast<std::uintptr_t>(background);
    // Like the system, a small value is a system colour index plus one.
    if (value > 0 && value <= 31) return GetSysColorBrush(static_cast<int>(value - 1));
    return static_cast<HBRUSH>(background);
}

bool focus_inside(HWND hwnd) {
    for (HWND f = GetFocus(); f; f = GetParent(f)) {
        if (f == hwnd) return true;
        // For a window that is no child, GetParent gives its owner. Stopping here keeps the focus
        // in an owned dialog from counting as inside the owner.
        if (!(GetWindowLongA(f, GWL_STYLE) & WS_CHILD)) break;
    }
    return false;
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = find_window(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_SETTEXT:
        w->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
        // Only a top-level window has a title for the display to update; a control repaints its
        // own text.
        if (!w->is_child()) display().window_title_changed(*w);
        return TRUE;
    case WM_GETTEXT:
        return copy_text(w->text, wparam, lparam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair draws nothing but marks the window as painted; without it WM_PAINT would keep
        // coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH brush = class_background(*w);
        // Zero reports that the background was not erased.
        if (!brush) return 0;
        RECT rc{0, 0, w->width(), w->height()};
        FillRect(reinterpret_cast<HDC>(wparam), &rc, brush);
        return 1;
    }
    case WM_SYSCOMMAND:
        // The low four bits are used by the system itself, so 0xF063 must still count as SC_CLOSE,
        // 0xF060.
        if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ACTIVATE:
        // The focus is left alone when it is already on this window or a child, so activation does
        // not take it from a control.
        if (LOWORD(wparam) != WA_INACTIVE && !(w->style & WS_MINIMIZE) && !focus_inside(hwnd))
            SetFocus(hwnd);
        return 0;
    case WM_SETICON: {
        // Any value other than ICON_SMALL selects the big icon. The old handle is returned and not
        // destroyed.
        void*& slot = wparam == ICON_SMALL ? w->icon_small : w->icon_big;
        void* old = slot;
        slot = reinterpret_cast<void*>(lparam);
        if (!w->is_child()) display().window_icon_changed(*w);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wparam);
        // Edit and list boxes get the window colour, everything else the dialog face colour. The
        // text background is set to match the brush, so opaque text leaves no visible box.
        const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_3DFACE));
    }
    default:
        return 0;
    }
}
