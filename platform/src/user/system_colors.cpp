// System colours and metrics: one fixed light scheme, and the screen the display reports.
#include "user/display/display.h"
#include "win32/paint.h"

#include <array>
#include <mutex>
#include <string_view>

namespace {

COLORREF color_of(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    // An index without an entry gets light grey, so a caller cannot tell it from a real colour.
    default:
        return RGB(192, 192, 192);
    }
}

} // namespace

DWORD GetSysColor(int index) {
    return color_of(index);
}

// Callers on different threads share the brushes, hence the lock. The array keeps handing out the
// handle it first made, so a caller must not delete it. An index outside 0 to 31 gives null; one
// inside without a colour of its own gets a grey brush.
HBRUSH GetSysColorBrush(int index) {
    // One brush per colour for the life of the process, as the system keeps them.
    static std::array<HBRUSH, 32> brushes{};
    static std::mutex mutex;
    if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
    std::lock_guard lock(mutex);
    HBRUSH& brush = brushes[static_cast<size_t>(index)];
    if (!brush) brush = CreateSolidBrush(color_of(index));
    return brush;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        // Asked of the display on each call, so nothing here holds an old screen size.
        return plat::user::display().screen().width();
    case SM_CYSCREEN:
        return plat::user::display().screen().height();
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case TLG_SM_INTERACTIVE: {
        // Answers 1 only when the display backend goes by one of these two names.
        const std::string_view shown_on = plat::user::display().name();
        return shown_on == "sdl2" || shown_on == "terminal" ? 1 : 0;
    }
    // An unknown metric reads as 0, with no error set.
    default:
        return 0;
    }
}
