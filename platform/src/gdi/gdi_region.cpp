// Region objects and the clip region of a device context.
#include "gdi/device_context.h"

namespace plat::gdi {
namespace {

RECT rect_to(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The clip region as the device context has it now: without one, everything the device
// may draw (device coordinates).
Region current_clip(const DeviceContext& dc) {
    // The stored clip is already in device coordinates, but clip_region() answers in surface
    // coordinates, so only the fallback needs shifting. With origin (30, 40), a visible area from
    // (30, 40) to (130, 90) becomes (0, 0) to (100, 50).
    if (dc.state.clip) return *dc.state.clip;
    Region whole = dc.clip_region();
    whole.offset(-dc.origin.x, -dc.origin.y);
    return whole;
}

// Logical corners to device ones, so the result can be combined with state.clip. Both corners get
// the same shift, which keeps the size.
Rect device_rect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    const Point a = dc.device_from_logical(left, top);
    const Point b = dc.device_from_logical(right, bottom);
    return {a.x, a.y, b.x, b.y};
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObject>();
    r->region = Region(Rect{left, top, right, bottom});
    return add<HRGN>(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionObject* d = find<RegionObject>(dst);
    RegionObject* ra = find<RegionObject>(a);
    // RGN_COPY ignores b, so a stands in for it and a null b passes the check below.
    RegionObject* rb = mode == RGN_COPY ? ra : find<RegionObject>(b);
    if (!d || !ra || !rb) return ERROR;
    // The work happens on a copy, so dst may be the same region as a or b, and an unknown mode
    // leaves dst as it was.
    Region result = ra->region;
    switch (mode) {
    case RGN_AND:
        result.intersect(rb->region);
        break;
    case RGN_OR:
        result.unite(rb->region);
        break;
    case RGN_DIFF:
        result.subtract(rb->region);
        break;
    case RGN_XOR: {
        // What only b covers, joined with what only a covers: for spans 0 to 10 and 5 to 15, that
        // is 10 to 15 and 0 to 5.
        Region other = rb->region;
        other.subtract(ra->region);
        result.subtract(rb->region);
        result.unite(other);
        break;
    }
    case RGN_COPY:
        break;
    default:
        return ERROR;
    }
    d->region = std::move(result);
    return d->region.complexity();
}

int GetRgnBox(HRGN region, LPRECT box) {
    RegionObject* r = find<RegionObject>(region);
    if (!r || !box) return ERROR;
    *box = rect_to(r->region.bounds());
    return r->region.complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    RegionObject* r = find<RegionObject>(region);
    return r && r->region.contains(x, y) ? TRUE : FALSE;
}

// The region is taken as device coordinates, without the logical shift that ExcludeClipRect
// applies. The result describes what can be drawn afterwards, not the region passed in; an unknown
// region leaves the old clip in place.
int SelectClipRgn(HDC hdc, HRGN region) {
    return with_dc(hdc, ERROR, [&](DeviceContext& dc) {
        if (!region) {
            dc.state.clip.reset();
            return dc.clip_region().complexity();
        }
        RegionObject* r = find<RegionObject>(region);
        if (!r) return ERROR;
        dc.state.clip = r->region; // a copy: the caller keeps and may delete its region
        return dc.clip_region().complexity();
    });
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return with_dc(hdc, ERROR, [&](DeviceContext& dc) {
        // Without a clip region, the area visible at this moment becomes the starting point and is
        // stored as the clip.
        Region clip = current_clip(dc);
        clip.subtract(device_rect(dc, left, top, right, bottom));
        dc.state.clip = std::move(clip);
        return dc.clip_region().complexity();
    });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return with_dc(hdc, ERROR, [&](DeviceContext& dc) {
        Region clip = current_clip(dc);
        clip.intersect(device_rect(dc, left, top, right, bottom));
        dc.state.clip = std::move(clip);
        return dc.clip_region().complexity();
    });
}

int GetClipBox(HDC hdc, LPRECT box) {
    return with_dc(hdc, ERROR, [&](DeviceContext& dc) {
        if (!box) return ERROR;
        const Region clip = dc.clip_region();
        const Rect b = clip.bounds();
        // An empty area gives an all-zero box, not one moved by the origins.
        if (clip.empty()) {
            *box = {0, 0, 0, 0};
        } else {
            // From surface to device to logical: with origin.x 30, viewport_org.x 5 and
            // window_org.x 0, surface 50 is device 20 and logical 15.
            const Point lt = dc.logical_from_device(b.left - dc.origin.x, b.top - dc.origin.y);
            *box = {lt.x, lt.y, lt.x + b.width(), lt.y + b.height()};
        }
        return clip.complexity();
    });
}

BOOL PtVisible(HDC hdc, int x, int y) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        // clip_region() is in surface coordinates, so the logical point must be converted to those
        // before the test.
        const Point p = dc.to_surface(x, y);
        return dc.clip_region().contains(p.x, p.y) ? TRUE : FALSE;
    });
}
