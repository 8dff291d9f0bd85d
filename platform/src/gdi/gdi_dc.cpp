// Device contexts: making and ending them, their saved states, colours, modes and origins.
#include "gdi/device_context.h"

namespace plat::gdi {
namespace {

// Stores the new value and hands back the one before it, which is the answer the Set calls below
// owe their callers.
template <class Field> Field exchange(Field& field, Field value) {
    Field old = field;
    field = value;
    return old;
}

// The member pointer chooses between window and viewport origin, so both pairs of calls share one
// body. `old` is optional and is filled before the origin is overwritten.
BOOL set_origin(HDC hdc, Point DcState::*which, int x, int y, LPPOINT old) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        Point& o = dc.state.*which;
        if (old) *old = {o.x, o.y};
        o = {x, y};
        return TRUE;
    });
}

BOOL get_origin(HDC hdc, Point DcState::*which, LPPOINT out) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        // Unlike `old` in set_origin, the output is the whole point of this call, so a null
        // pointer is a failure.
        if (!out) return FALSE;
        const Point& o = dc.state.*which;
        *out = {o.x, o.y};
        return TRUE;
    });
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

// A null handle is accepted, while any other must name a live context. The handle is checked and
// nothing more: no state is copied from it, and the new context starts from the defaults.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !find_dc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Type::memory);
    dc->state = default_dc_state();
    // A memory context holds a bitmap from the start, the shared default one, until SelectObject
    // puts another in its place.
    dc->state.bitmap = default_bitmap();
    return add<HDC>(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = find_dc(hdc);
    // A context of another type is refused with the same error as an unknown handle, so this call
    // cannot remove it.
    if (!dc || dc->type != DeviceContext::Type::memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return remove_object(value_of(hdc)) ? TRUE : FALSE;
}

int SaveDC(HDC hdc) {
    return with_dc(hdc, 0, [](DeviceContext& dc) {
        // Pushes a full copy of the state. The result is the new depth, counted from 1: the first
        // save returns 1, the next 2, and RestoreDC takes these numbers as they are.
        dc.saved.push_back(dc.state);
        return int(dc.saved.size());
    });
}

BOOL RestoreDC(HDC hdc, int saved) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        const int depth = int(dc.saved.size());
        // A negative number counts back from the latest save. With three saves, -1 gives level 3
        // and -3 gives level 1, while -4 gives 0 and is refused below.
        const int level = saved < 0 ? depth + 1 + saved : saved;
        if (saved == 0 || level < 1 || level > depth) return FALSE;
        // Copied out before the stack shrinks, because the resize drops this entry along with
        // those above it. Restoring level 2 of 3 leaves one save.
        DcState s = dc.saved[std::size_t(level - 1)];
        dc.saved.resize(std::size_t(level - 1));
        // An object deleted since the save cannot come back: the default takes its place.
        const DcState fresh = default_dc_state();
        if (!find<Brush>(s.brush)) s.brush = fresh.brush;
        if (!find<Font>(s.font)) s.font = fresh.font;
        if (!find<Palette>(s.palette)) s.palette = fresh.palette;
        // The default bitmap is put in for memory contexts alone; for another type the saved
        // bitmap field is left as it was.
        if (dc.type == DeviceContext::Type::memory && !find<Bitmap>(s.bitmap))
            s.bitmap = default_bitmap();
        // The state is replaced as a whole, clip region and both origins included. The type, the
        // surface origin and the realization count lie outside it and keep their values.
        dc.state = std::move(s);
        return TRUE;
    });
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    // The colour is stored exactly as given, top byte included, and comes back unchanged from the
    // next call or from GetTextColor.
    return with_dc(hdc, CLR_INVALID,
                   [&](DeviceContext& dc) { return exchange(dc.state.text_color, color); });
}

COLORREF GetTextColor(HDC hdc) {
    return with_dc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.text_color; });
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return with_dc(hdc, CLR_INVALID,
                   [&](DeviceContext& dc) { return exchange(dc.state.bk_color, color); });
}

COLORREF GetBkColor(HDC hdc) {
    return with_dc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.bk_color; });
}

int SetBkMode(HDC hdc, int mode) {
    // The mode is checked before the context is looked up. Zero can stand for failure since
    // TRANSPARENT is 1 and OPAQUE is 2.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return with_dc(hdc, 0, [&](DeviceContext& dc) { return exchange(dc.state.bk_mode, mode); });
}

int GetBkMode(HDC hdc) {
    return with_dc(hdc, 0, [](DeviceContext& dc) { return dc.state.bk_mode; });
}

int SetStretchBltMode(HDC hdc, int mode) {
    // The range test works because the stretch modes are consecutive, from BLACKONWHITE (1) to
    // HALFTONE (4). Zero lies outside them and so marks failure.
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return with_dc(hdc, 0,
                   [&](DeviceContext& dc) { return exchange(dc.state.stretch_mode, mode); });
}

int GetStretchBltMode(HDC hdc) {
    return with_dc(hdc, 0, [](DeviceContext& dc) { return dc.state.stretch_mode; });
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return set_origin(hdc, &DcState::window_org, x, y, old);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin) {
    return get_origin(hdc, &DcState::window_org, origin);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return set_origin(hdc, &DcState::viewport_org, x, y, old);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    return get_origin(hdc, &DcState::viewport_org, origin);
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        Point& o = dc.state.viewport_org;
        if (old) *old = {o.x, o.y};
        // Moves relative to the current origin: (10, 5) offset by (-3, 2) becomes (7, 7), and
        // `old` receives (10, 5).
        o = {o.x + dx, o.y + dy};
        return TRUE;
    });
}
