// A device context: a painter over a surface, plus the state that the drawing calls read.
//
// Coordinates come in three kinds:
// - logical: what callers pass; logical (x, y) is device (x - window_org.x + viewport_org.x,
//   y - window_org.y + viewport_org.y) (the mapping mode is always MM_TEXT);
// - device: the device context's own, (0, 0) at its top-left corner; clip regions
//   (SelectClipRgn, the regions behind ExcludeClipRect/IntersectClipRect) are kept in these;
// - surface: pixels of the Surface; device (0, 0) is surface `origin` (a child window's
//   corner inside its top-level back buffer; (0, 0) for memory device contexts).
//
// What a call may draw is the visible area (surface coordinates: the selected bitmap's
// bounds, or what the window layer gave a window device context) met with the clip region.
#pragma once

#include "gdi/objects.h"

#include <optional>
#include <vector>

namespace plat::gdi {

// Everything SaveDC keeps and RestoreDC puts back.
struct DcState {
    HBITMAP bitmap = nullptr; // memory device contexts only
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HPALETTE palette = nullptr;
    bool palette_background = false; // as the last SelectPalette asked
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int stretch_mode = BLACKONWHITE;
    Point window_org;
    Point viewport_org;
    std::optional<Region> clip; // device coordinates; none: no clip region
};

struct DeviceContext : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::device_context;
    enum class Type { memory, window };

    explicit DeviceContext(Type t) : GdiObject(kKind), type(t) {}

    const Type type;
    // Window device contexts: the window layer's surface, where device (0, 0) lies in it and
    // the part the window may paint (surface coordinates).
    Surface window_surface;
    Point origin;
    Region window_visible;

    DcState state;
    std::vector<DcState> saved; // SaveDC levels 1, 2, ...
    int realizations = 0;       // RealizePalette calls, for the callers' bookkeeping

    // The pixels drawn into: the selected bitmap's or the window's.
    Surface surface() const;
    // Where a call may draw, in surface coordinates.
    Region clip_region() const;
    Point to_surface(int x, int y) const;
    Rect to_surface(const Rect& logical) const;
    // Device coordinates to logical and back (clip regions are kept in device coordinates).
    Point device_from_logical(int x, int y) const;
    Point logical_from_device(int x, int y) const;
};

DeviceContext* find_dc(HDC hdc);

// Runs fn on the device context of a handle; an unknown handle answers `failure` and sets
// ERROR_INVALID_HANDLE.
template <class T, class Fn> T with_dc(HDC hdc, T failure, Fn&& fn) {
    DeviceContext* dc = find_dc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return fn(*dc);
}

// Whether a device context holds the object selected now (saved states do not count).
bool selected_anywhere(HGDIOBJ object);

// A fresh state: the stock white brush, the system font, the default palette.
DcState default_dc_state();

} // namespace plat::gdi
