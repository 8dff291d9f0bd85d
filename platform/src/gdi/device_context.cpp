/*
 * Holds the coordinate and clipping arithmetic behind drawing, and the making and releasing of
 * window device contexts. A drawing position goes from logical to device by the two origins, then
 * to surface pixels by the context's own origin. The clip takes that last step too, so that it can
 * be met with the visible area.
 */
#include "gdi/device_context.h"

#include "gdi/window_dc.h"

namespace plat::gdi {

Surface DeviceContext::surface() const {
    if (type == Type::window) return window_surface;
    // The handle is looked up at every call; when it finds no bitmap, the result is a default
    // Surface.
    Bitmap* b = find<Bitmap>(state.bitmap);
    return b ? b->surface() : Surface{};
}

Region DeviceContext::clip_region() const {
    Region r = type == Type::window ? window_visible : Region(surface().bounds());
    if (state.clip) {
        // Works on a copy, since offset moves the region itself and state.clip must stay in device
        // coordinates.
        Region c = *state.clip;
        c.offset(origin.x, origin.y);
        r.intersect(c);
    }
    return r;
}

Point DeviceContext::device_from_logical(int x, int y) const {
    return {x - state.window_org.x + state.viewport_org.x,
            y - state.window_org.y + state.viewport_org.y};
}

Point DeviceContext::logical_from_device(int x, int y) const {
    return {x + state.window_org.x - state.viewport_org.x,
            y + state.window_org.y - state.viewport_org.y};
}

Point DeviceContext::to_surface(int x, int y) const {
    const Point d = device_from_logical(x, y);
    return {d.x + origin.x, d.y + origin.y};
}

Rect DeviceContext::to_surface(const Rect& logical) const {
    // The mapping just shifts, so one corner is converted and the size carries over.
    const Point p = to_surface(logical.left, logical.top);
    return {p.x, p.y, p.x + logical.width(), p.y + logical.height()};
}

DeviceContext* find_dc(HDC hdc) {
    return find<DeviceContext>(hdc);
}

bool selected_anywhere(HGDIOBJ object) {
    const HandleValue v = value_of(object);
    for (GdiObject* o : objects_of_kind(ObjectKind::device_context)) {
        const DcState& s = static_cast<DeviceContext*>(o)->state;
        if (value_of(s.bitmap) == v || value_of(s.brush) == v || value_of(s.font) == v ||
            value_of(s.palette) == v)
            return true;
    }
    return false;
}

DcState default_dc_state() {
    DcState s;
    s.brush = static_cast<HBRUSH>(stock_object(WHITE_BRUSH));
    s.font = static_cast<HFONT>(stock_object(SYSTEM_FONT));
    s.palette = static_cast<HPALETTE>(stock_object(DEFAULT_PALETTE));
    return s;
}

HDC create_window_dc(const Surface& surface, Point origin, const Region& visible) {
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Type::window);
    dc->window_surface = surface;
    dc->origin = origin;
    dc->window_visible = visible;
    // clip_region starts from this area without checking the surface's bounds again, so it is cut
    // to them here.
    dc->window_visible.intersect(surface.bounds());
    dc->state = default_dc_state();
    return add<HDC>(std::move(dc));
}

bool release_window_dc(HDC hdc) {
    DeviceContext* dc = find_dc(hdc);
    // A memory device context is refused here and stays alive.
    if (!dc || dc->type != DeviceContext::Type::window) return false;
    return remove_object(value_of(hdc));
}

} // namespace plat::gdi
