// The progress bar class: range, position, and a plain look (a sunken frame, the filled part
// in the highlight colour).
#include "user/controls/control_paint.h"
#include "user/controls/progress_state.h"
#include "user/window_class.h"

#include <algorithm>

namespace plat::user {

namespace {

ProgressState& state_of(HWND hwnd) {
    return class_data<ProgressState>(hwnd);
}

// Takes a 64-bit position so that callers can add a step or delta without overflow before it is
// clamped. Returns the position held before, as the messages that move the bar require.
LRESULT set_pos(HWND hwnd, long long pos) {
    ProgressState& s = state_of(hwnd);
    const int old = s.pos;
    // The upper bound must not be below the lower one for std::clamp, so a reversed range pins the
    // position to its low end.
    s.pos = static_cast<int>(std::clamp<long long>(pos, s.low, std::max(s.low, s.high)));
    if (s.pos != old) InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

LRESULT set_range(HWND hwnd, int low, int high) {
    ProgressState& s = state_of(hwnd);
    // The old range is packed into two 16-bit words, so larger bounds lose their high bits here;
    // PBM_GETRANGE gives them whole.
    const LRESULT old = MAKELONG(WORD(s.low), WORD(s.high));
    s.low = low;
    s.high = high;
    // Keeps the position inside the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    s.pos = std::clamp(s.pos, low, std::max(low, high));
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    const ProgressState& s = state_of(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    draw_frame(hdc, client, GetSysColor(COLOR_BTNSHADOW));
    RECT inside = client;
    InflateRect(&inside, -1, -1);
    fill(hdc, inside, GetSysColor(COLOR_BTNFACE));
    // An empty or reversed range shows no filled part, which also keeps the division below from
    // dividing by zero.
    if (s.high > s.low) {
        RECT filled = inside;
        const long long span = static_cast<long long>(s.high) - s.low;
        // A vertical bar grows up from the bottom, a horizontal one from the left. The division
        // rounds down: position 25 of 0 to 100 in 198 pixels fills 25 * 198 / 100 = 49.
        if (GetWindowLongA(hwnd, GWL_STYLE) & PBS_VERTICAL)
            filled.top = filled.bottom -
                         static_cast<LONG>((s.pos - s.low) * (inside.bottom - inside.top) / span);
        else
            filled.right = filled.left +
                           static_cast<LONG>((s.pos - s.low) * (inside.right - inside.left) / span);
        fill(hdc, filled, GetSysColor(COLOR_HIGHLIGHT));
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK progress_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        state_of(hwnd);
        return 0;
    case PBM_SETRANGE:
        // The bounds arrive as unsigned 16-bit words, so this form cannot carry negative values;
        // PBM_SETRANGE32 can.
        return set_range(hwnd, LOWORD(static_cast<DWORD_PTR>(lparam)),
                         HIWORD(static_cast<DWORD_PTR>(lparam)));
    case PBM_SETRANGE32:
        return set_range(hwnd, static_cast<int>(wparam), static_cast<int>(lparam));
    case PBM_GETRANGE: {
        const ProgressState& s = state_of(hwnd);
        if (auto* range = reinterpret_cast<PBRANGE*>(lparam)) *range = {s.low, s.high};
        return wparam ? s.low : s.high;
    }
    case PBM_SETPOS:
        return set_pos(hwnd, static_cast<int>(wparam));
    case PBM_DELTAPOS:
        return set_pos(hwnd, static_cast<long long>(state_of(hwnd).pos) + static_cast<int>(wparam));
    case PBM_GETPOS:
        return state_of(hwnd).pos;
    case PBM_SETSTEP: {
        const int old = state_of(hwnd).step;
        state_of(hwnd).step = static_cast<int>(wparam);
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again at the bottom, as the system's bar does.
        ProgressState& s = state_of(hwnd);
        long long next = static_cast<long long>(s.pos) + s.step;
        // The overshoot is carried over: in 0 to 100, position 95 with step 10 gives 105 and
        // becomes 5. Landing exactly on 100 stays there, and a negative step stops at the low end.
        if (next > s.high) next = s.low + (next - s.high);
        return set_pos(hwnd, next);
    }
    case WM_PAINT:
        paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace plat::user
