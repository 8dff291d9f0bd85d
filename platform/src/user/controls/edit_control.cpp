// The EDIT class, single line: typing, caret and selection, horizontal scrolling
// (ES_AUTOHSCROLL), hidden characters (ES_PASSWORD), paste (Ctrl+V, Shift+Insert, and the
// primary selection with the middle button).
#include "user/controls/control_paint.h"
#include "user/display/display.h"
#include "user/window.h"
#include "user/window_class.h"

#include <algorithm>
#include <vector>

namespace plat::user {

namespace {

constexpr int kMargin = 2; // pixels between the border and the text

struct EditState : ClassData {
    HFONT font = nullptr;
    size_t anchor = 0; // the selection runs from anchor to caret
    // Both ends are positions between bytes, from 0 to the text's size. Equal values mean no
    // selection, and the caret may lie on either side of the anchor.
    size_t caret = 0;
    int scroll = 0; // pixels of text scrolled out on the left
    bool focused = false;
    // In bytes. replace_selection enforces it, so it binds typing, pasting and EM_REPLACESEL, but
    // not WM_SETTEXT.
    size_t limit = 30000;
    char password_char = '*';
};

// Only for a window that still exists: the result of find_window is dereferenced as it is.
Window& window_of(HWND hwnd) {
    return *find_window(hwnd);
}

EditState& state_of(HWND hwnd) {
    return class_data<EditState>(hwnd);
}

DWORD style_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// One mask character stands for each byte, so anchor and caret index the shown text just as they
// index the real one. A password character of zero shows the text itself.
std::string shown_text(HWND hwnd) {
    const std::string& text = window_of(hwnd).text;
    const char hidden = state_of(hwnd).password_char;
    if ((style_of(hwnd) & ES_PASSWORD) && hidden) return std::string(text.size(), hidden);
    return text;
}

bool has_border(HWND hwnd) {
    return (style_of(hwnd) & WS_BORDER) || (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

int text_left(HWND hwnd) {
    return (has_border(hwnd) ? 1 : 0) + kMargin;
}

// The border and margin come off both sides: a bordered client area 100 pixels wide leaves 100 - 2
// * 3 = 94.
int text_width(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(0, static_cast<int>(client.right) - 2 * text_left(hwnd));
}

// Pixel offsets of every character boundary of the shown text.
std::vector<int> boundaries(HWND hwnd, const std::string& text) {
    // One entry more than there are bytes, with x[0] = 0, so the result is never empty; callers
    // rely on that for back() and x.size() - 1.
    std::vector<int> x(text.size() + 1, 0);
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = select_font(hdc, state_of(hwnd).font);
    // Each prefix is measured from the start of the text, at the cost of one call per byte, so an
    // offset is the extent of everything before it and not a sum of single widths.
    for (size_t i = 1; i <= text.size(); ++i) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(i), &size);
        x[i] = size.cx;
    }
    if (old) SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return x;
}

void scroll_to_caret(HWND hwnd) {
    EditState& s = state_of(hwnd);
    const auto x = boundaries(hwnd, shown_text(hwnd));
    const int caret_x = x[std::min(s.caret, x.size() - 1)];
    const int width = text_width(hwnd);
    // Past the right edge it scrolls just enough: width 90, scroll 0 and a caret at 120 give
    // scroll 30.
    if (caret_x - s.scroll > width) s.scroll = caret_x - width;
    // Past the left edge it leaves a third of the width before the caret, so further steps left
    // need no scrolling at first: width 90, scroll 100 and a caret at 80 give 80 - 30 = 50.
    if (caret_x < s.scroll) s.scroll = std::max(0, caret_x - width / 3);
    s.scroll = std::max(0, s.scroll);
}

// Ends every change of text or caret. Text, anchor and caret must be final before the call, since
// the scroll position is computed from them and the parent may read the field while it handles
// EN_CHANGE. Moves of the caret alone pass false for notify.
void changed(HWND hwnd, bool notify) {
    scroll_to_caret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify)
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), EN_CHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
}

void set_selection(HWND hwnd, long long start, long long end) {
    EditState& s = state_of(hwnd);
    const auto size = static_cast<long long>(window_of(hwnd).text.size());
    if (start < 0) { // -1: no selection, the caret stays
        s.anchor = s.caret;
    } else {
        // A negative end means the end of the text, so 0 and -1 select everything. The order of
        // the two is kept: 5 and 2 put the anchor at 5 and the caret at 2.
        if (end < 0 || end > size) end = size;
        start = std::min(start, size);
        s.anchor = static_cast<size_t>(start);
        s.caret = static_cast<size_t>(end);
    }
    changed(hwnd, false);
}

// Replaces the selection by `insert`; false when the field refuses it.
bool replace_selection(HWND hwnd, const std::string& insert) {
    EditState& s = state_of(hwnd);
    std::string& text = window_of(hwnd).text;
    const size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    // Built aside, so a refusal below leaves the text as it was. With "abcdef", anchor 4 and caret
    // 1, inserting "X" gives "a" + "X" + "ef", and the caret ends at 2.
    std::string next = text.substr(0, from) + insert + text.substr(to);
    if (next.size() > s.limit) return false;
    if (!(style_of(hwnd) & ES_AUTOHSCROLL)) {
        // Without scrolling the field takes only what fits.
        std::string shown =
            (style_of(hwnd) & ES_PASSWORD) ? std::string(next.size(), s.password_char) : next;
        if (boundaries(hwnd, shown).back() > text_width(hwnd)) return false;
    }
    // Written straight into the window's text: going through WM_SETTEXT would put the caret back
    // to 0.
    text = std::move(next);
    s.caret = s.anchor = from + insert.size();
    changed(hwnd, true);
    return true;
}

// Pastes `text` over the selection: its first line only, as the field holds one; a number
// field takes digits only, as it does when they are typed.
void paste(HWND hwnd, const std::string& text) {
    if (style_of(hwnd) & ES_READONLY) return;
    // Without a line break the search gives npos and the whole text is kept; "12\r\n34" gives
    // "12". A text that starts with a break gives nothing, and the selection then stays.
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.empty()) return;
    if ((style_of(hwnd) & ES_NUMBER) && line.find_first_not_of("0123456789") != std::string::npos)
        return;
    replace_selection(hwnd, line);
}

void type_char(HWND hwnd, unsigned char c) {
    EditState& s = state_of(hwnd);
    if (style_of(hwnd) & ES_READONLY) return;
    if (c == VK_BACK) {
        // With nothing selected, the byte before the caret becomes the selection, so one call
        // removes either. This comes before the control character test, which would drop the
        // backspace.
        if (s.anchor == s.caret && s.caret > 0) s.anchor = s.caret - 1;
        replace_selection(hwnd, "");
        return;
    }
    if (c < 0x20) return; // other control characters are no text
    if ((style_of(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) return;
    replace_selection(hwnd, std::string(1, static_cast<char>(c)));
}

// Cases that move the caret break to the shared end, where Shift leaves the anchor in place and so
// extends the selection. Cases that edit the text, or do nothing, return, since replace_selection
// has already set the caret and anchor.
void key_down(HWND hwnd, WPARAM key) {
    EditState& s = state_of(hwnd);
    const size_t size = window_of(hwnd).text.size();
    const bool extend = GetKeyState(int(VK_SHIFT)) & 0x8000;
    size_t caret = s.caret;
    switch (key) {
    case VK_LEFT:
        // Without Shift, an arrow first collapses a selection to its edge on that side, without a
        // further step.
        if (!extend && s.anchor != s.caret)
            caret = std::min(s.anchor, s.caret);
        else if (caret > 0)
            --caret;
        break;
    case VK_RIGHT:
        if (!extend && s.anchor != s.caret)
            caret = std::max(s.anchor, s.caret);
        else if (caret < size)
            ++caret;
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = size;
        break;
    case VK_INSERT: // Shift+Insert
        if (extend) SendMessageA(hwnd, WM_PASTE, 0, 0);
        return;
    case 'V': // Ctrl+V
        if (GetKeyState(int(VK_CONTROL)) & 0x8000) SendMessageA(hwnd, WM_PASTE, 0, 0);
        return;
    case VK_DELETE:
        if (style_of(hwnd) & ES_READONLY) return;
        // The mirror of backspace: the byte after the caret is selected and removed, so the caret
        // stays where it was.
        if (s.anchor == s.caret && s.caret < size) s.anchor = s.caret + 1;
        replace_selection(hwnd, "");
        return;
    default:
        return;
    }
    s.caret = caret;
    if (!extend) s.anchor = caret;
    changed(hwnd, false);
}

size_t index_at(HWND hwnd, int x) {
    const auto bounds = boundaries(hwnd, shown_text(hwnd));
    // From client to text coordinates: with a border and scroll 30, a click at x = 13 gives 13 - 3
    // + 30 = 40.
    const int target = x - text_left(hwnd) + state_of(hwnd).scroll;
    size_t best = 0;
    // The nearest boundary wins, and the earlier one on a tie. With boundaries 0, 7 and 14, a
    // target of 10 gives index 1; targets beyond either end give the first or last.
    for (size_t i = 0; i < bounds.size(); ++i)
        if (std::abs(bounds[i] - target) < std::abs(bounds[best] - target)) best = i;
    return best;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    EditState& s = state_of(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    const bool read_only = (style_of(hwnd) & ES_READONLY) || !IsWindowEnabled(hwnd);
    HBRUSH brush = control_colors(hwnd, hdc, read_only ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (brush) FillRect(hdc, &client, brush);
    if (has_border(hwnd)) draw_frame(hdc, client, GetSysColor(COLOR_BTNSHADOW));

    HGDIOBJ old_font = select_font(hdc, s.font);
    const std::string text = shown_text(hwnd);
    const auto x = boundaries(hwnd, text);
    // Negative once scrolled far enough: with a border and scroll 30 the text starts at 3 - 30 =
    // -27, and the clip below cuts off what lies outside.
    const int left = text_left(hwnd) - s.scroll;
    const int top = (has_border(hwnd) ? 1 : 0) + 1;
    const int inner = text_left(hwnd) - kMargin;
    // Set after the background and frame are drawn, so that scrolled text cannot paint over the
    // border.
    IntersectClipRect(hdc, inner, inner, client.right - inner, client.bottom - inner);
    SetBkMode(hdc, TRANSPARENT);
    // Must follow control_colors, which also sets the text colour and would replace the grey.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    TextOutA(hdc, left, top, text.c_str(), static_cast<int>(text.size()));

    SIZE line{0, 0};
    // A fixed sample gives the line height, so the caret has its height in an empty field too.
    GetTextExtentPoint32A(hdc, "Ay", 2, &line);
    const size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    if (s.focused && from != to) {
        RECT selected{left + x[from], top, left + x[to], top + line.cy};
        fill(hdc, selected, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // Drawn over the full text on the highlight, at the same offsets, so the selected
        // characters do not shift.
        TextOutA(hdc, left + x[from], top, text.c_str() + from, static_cast<int>(to - from));
    }
    if (s.focused) {
        const int cx = left + x[std::min(s.caret, x.size() - 1)];
        fill(hdc, {cx, top, cx + 1, top + line.cy}, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (old_font) SelectObject(hdc, old_font);
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK edit_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETFONT || message == WM_GETFONT)
        return answer_font_message(state_of(hwnd).font, hwnd, message, wparam, lparam);
    switch (message) {
    case WM_CREATE:
        state_of(hwnd);
        return 0;
    case WM_SETTEXT: {
        // The new text is stored first, because changed measures it. The old caret and anchor
        // might lie past its end, so both go back to 0.
        const LRESULT r = DefWindowProcA(hwnd, message, wparam, lparam);
        EditState& s = state_of(hwnd);
        s.anchor = s.caret = 0;
        s.scroll = 0;
        changed(hwnd, true);
        return r;
    }
    case WM_GETDLGCODE:
        // Tells the dialog code to leave characters and arrow keys to the field, where they would
        // otherwise move the focus.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR:
        type_char(hwnd, static_cast<unsigned char>(wparam));
        return 0;
    case WM_KEYDOWN:
        key_down(hwnd, wparam);
        return 0;
    case WM_SETFOCUS:
        state_of(hwnd).focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), EN_SETFOCUS),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_KILLFOCUS:
        state_of(hwnd).focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID(hwnd)), EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        EditState& s = state_of(hwnd);
        // The cast to short keeps the sign of a position left of the control.
        s.caret = s.anchor =
            index_at(hwnd, static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lparam))));
        changed(hwnd, false);
        return 0;
    }
    case WM_MBUTTONUP: {
        SetFocus(hwnd);
        EditState& s = state_of(hwnd);
        s.caret = s.anchor =
            index_at(hwnd, static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lparam))));
        // The click has already moved the caret and dropped the selection, so the text goes in at
        // the pointer. The call to changed after it covers a paste that did nothing.
        paste(hwnd, display().clipboard_text(true));
        changed(hwnd, false);
        return 0;
    }
    case WM_PASTE:
        paste(hwnd, display().clipboard_text(false));
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_SETSEL:
        // The casts to int bring back the sign of a -1, which set_selection gives a meaning of its
        // own.
        set_selection(hwnd, static_cast<int>(wparam), static_cast<int>(lparam));
        return 0;
    case EM_GETSEL: {
        const EditState& s = state_of(hwnd);
        const auto from = static_cast<DWORD>(std::min(s.anchor, s.caret));
        const auto to = static_cast<DWORD>(std::max(s.anchor, s.caret));
        if (wparam) *reinterpret_cast<DWORD*>(wparam) = from;
        if (lparam) *reinterpret_cast<DWORD*>(lparam) = to;
        // The result has room for 16 bits of each position; the pointers receive them in full.
        return MAKELONG(WORD(from), WORD(to));
    }
    case EM_REPLACESEL:
        // Length and width limits apply here, but ES_READONLY is not tested: it holds back the
        // user's typing and pasting, not the program.
        replace_selection(hwnd, lparam ? reinterpret_cast<const char*>(lparam) : "");
        return 0;
    case EM_LIMITTEXT:
        // Zero stands for practically no limit. Text already in the field is not cut.
        state_of(hwnd).limit = wparam ? wparam : 0x7FFFFFFE;
        return 0;
    case EM_SETPASSWORDCHAR:
        state_of(hwnd).password_char = static_cast<char>(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        // Through unsigned char, so a mask byte above 0x7F does not come back negative.
        return static_cast<unsigned char>(state_of(hwnd).password_char);
    case WM_PAINT:
        paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace plat::user
