/*
 * Each window carries an update region in its own client coordinates; invalidation adds to it and
 * validation takes from it. The message queue asks next_to_paint for a window whose region is not
 * empty, and that window's procedure calls BeginPaint, which takes the region away and turns it
 * into the clip of a device context. Contexts draw into the back buffer of the top-level window,
 * so regions are shifted to its coordinates before use. EndPaint and ReleaseDC only flag that
 * buffer as changed; it reaches the display once next_to_paint finds nothing left to paint.
 */
#include "user/painting.h"

#include "gdi/window_dc.h"
#include "user/display/display.h"
#include "win32/paint.h"

#include <algorithm>

namespace plat::user {

namespace {

gdi::Rect client_rect(const Window& w) {
    return {0, 0, w.width(), w.height()};
}

bool reaches_children(const Window& w, ChildRule rule) {
    if (rule == ChildRule::all) return true;
    if (rule == ChildRule::none) return false;
    return !(w.style & WS_CLIPCHILDREN);
}

// The own thread needs no wake, since it looks at the tree again when it next asks for a message.
// Another thread may be asleep in its queue, and may have no queue at all.
void wake_owner(const Window& w) {
    if (w.thread == GetCurrentThreadId()) return;
    if (auto queue = ThreadQueue::of_thread(w.thread)) queue->wake();
}

// Depth first, so a parent is reported before its children. A hidden window cuts off its whole
// subtree, whose update regions stay as they are until it is shown.
HWND first_to_paint(Window& w) {
    if (!(w.style & WS_VISIBLE)) return nullptr;
    if (!w.update.empty()) return w.handle;
    for (HWND child : w.children)
        if (Window* c = find_window(child))
            if (HWND found = first_to_paint(*c)) return found;
    return nullptr;
}

} // namespace

// The region is clipped to the client area, then shifted for each child. With a child at (10, 20),
// the rectangle (0, 0, 100, 100) becomes (-10, -20, 90, 80), and the recursive call clips it to
// the child's own area.
void invalidate(Window& window, gdi::Region region, bool erase, ChildRule rule) {
    region.intersect(client_rect(window));
    if (region.empty()) return;
    window.update.unite(region);
    // An earlier request to erase survives a later invalidation that does not ask for it.
    window.erase_pending = window.erase_pending || erase;
    if (reaches_children(window, rule)) {
        for (HWND child : window.children) {
            Window* c = find_window(child);
            if (!c) continue;
            gdi::Region part = region;
            part.offset(-c->rect.left, -c->rect.top);
            // Below the first level each child's own WS_CLIPCHILDREN decides again, unless all
            // children were asked for.
            invalidate(*c, part, erase, rule == ChildRule::all ? rule : ChildRule::by_style);
        }
    }
    wake_owner(window);
}

void invalidate_client(Window& window, bool erase) {
    invalidate(window, gdi::Region(client_rect(window)), erase, ChildRule::by_style);
}

void validate(Window& window, gdi::Region region, ChildRule rule) {
    region.intersect(client_rect(window));
    window.update.subtract(region);
    // A pending erase is dropped only when nothing is left to paint; a partly validated window
    // still needs its background.
    if (window.update.empty()) window.erase_pending = false;
    if (!reaches_children(window, rule)) return;
    for (HWND child : window.children) {
        Window* c = find_window(child);
        if (!c) continue;
        gdi::Region part = region;
        part.offset(-c->rect.left, -c->rect.top);
        validate(*c, part, rule == ChildRule::all ? rule : ChildRule::by_style);
    }
}

void paint_now(Window& window, ChildRule rule) {
    if (!is_shown(window)) return;
    const HWND hwnd = window.handle;
    if (!window.update.empty()) SendMessageA(hwnd, WM_PAINT, 0, 0);
    // The WM_PAINT handler may have destroyed the window, so the reference passed in must not be
    // used after the message; the handle is looked up afresh.
    Window* w = find_window(hwnd);
    if (!w || !reaches_children(*w, rule)) return;
    // A copy of the list, because the children's handlers may create or destroy siblings while it
    // is walked.
    for (HWND child : std::vector<HWND>(w->children))
        if (Window* c = find_window(child))
            paint_now(*c, rule == ChildRule::all ? rule : ChildRule::by_style);
}

HWND next_to_paint(HWND filter) {
    // Threads without windows leave here, before a list of top-level windows is built for every
    // peek.
    if (!thread_owns_windows()) return nullptr;
    const auto tops = top_level_windows_of(GetCurrentThreadId());
    for (HWND top : tops) {
        Window* w = find_window(top);
        if (!w) continue;
        if (HWND found = first_to_paint(*w)) {
            if (!filter || found == filter) return found;
        }
    }
    // Everything is painted: show what changed.
    for (HWND top : tops) {
        Window* w = find_window(top);
        if (w && w->needs_present) {
            // A hidden window loses the flag without being presented; ShowWindow invalidates it as
            // it comes back, so it is painted again.
            w->needs_present = false;
            if (w->style & WS_VISIBLE) display().present(*w);
        }
    }
    return nullptr;
}

gdi::Region visible_area(const Window& window) {
    gdi::Rect own = rect_in_top_level(window);
    gdi::Region area(own);
    // Each ancestor trims the area, so a child that sticks out of its parent cannot draw beyond
    // it.
    for (Window* a = window.is_child() ? find_window(window.parent) : nullptr; a;
         a = a->is_child() ? find_window(a->parent) : nullptr)
        area.intersect(rect_in_top_level(*a));
    if (window.style & WS_CLIPCHILDREN) {
        for (HWND child : window.children) {
            Window* c = find_window(child);
            if (c && (c->style & WS_VISIBLE)) area.subtract(rect_in_top_level(*c));
        }
    }
    return area;
}

} // namespace plat::user

using namespace plat::user;
namespace gdi = plat::gdi;

namespace {

// A window being destroyed counts as invalid here although find_window still finds it.
Window* painting_window(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || w->destroying) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w && !w->destroying ? w : nullptr;
}

// A null rectangle means the whole client area. A given one is not clipped here; invalidate and
// validate do that.
gdi::Region region_of(const Window& w, const RECT* rect) {
    if (!rect) return gdi::Region(gdi::Rect{0, 0, w.width(), w.height()});
    return gdi::Region(gdi::Rect{rect->left, rect->top, rect->right, rect->bottom});
}

// The visible region must already be in top-level coordinates, while the origin lets callers draw
// in the window's own.
HDC window_dc(Window& w, gdi::Region visible) {
    Window* top = top_level_of(w);
    if (!top) return nullptr;
    const gdi::Rect origin = rect_in_top_level(w);
    return gdi::create_window_dc(back_buffer(*top), gdi::Point{origin.left, origin.top}, visible);
}

void mark_changed(Window& w) {
    if (Window* top = top_level_of(w)) top->needs_present = true;
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // A null handle repaints every top-level window with everything below it, whatever their
        // styles.
        for (HWND top : top_level_windows())
            if (Window* w = find_window(top))
                invalidate(*w, region_of(*w, nullptr), erase, ChildRule::all);
        return TRUE;
    }
    Window* w = painting_window(hwnd);
    if (!w) return FALSE;
    invalidate(*w, region_of(*w, rect), erase != FALSE, ChildRule::by_style);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = painting_window(hwnd);
    if (!w) return FALSE;
    // Children keep their update regions, so they still get their own WM_PAINT.
    validate(*w, region_of(*w, rect), ChildRule::none);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = painting_window(hwnd);
    if (!w) return FALSE;
    // The region itself is left alone: a caller that paints after this must still validate it.
    const gdi::Rect box = w->update.empty() ? gdi::Rect{} : w->update.bounds();
    if (rect) *rect = {box.left, box.top, box.right, box.bottom};
    if (erase && w->erase_pending && !w->update.empty()) {
        // The caller wants the background ready: erase it now.
        HDC hdc = window_dc(*w, [&] {
            gdi::Region v = w->update;
            const gdi::Rect o = rect_in_top_level(*w);
            v.offset(o.left, o.top);
            v.intersect(visible_area(*w));
            return v;
        }());
        // An answer of 0 means the background was not erased, so the erase stays pending for
        // BeginPaint.
        w->erase_pending = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
        gdi::release_window_dc(hdc);
    }
    return w->update.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = painting_window(hwnd);
    if (!w) return FALSE;
    paint_now(*w, ChildRule::by_style);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    std::vector<HWND> targets;
    if (hwnd) {
        if (!painting_window(hwnd)) return FALSE;
        targets.push_back(hwnd);
    } else {
        targets = top_level_windows();
    }
    // RDW_ALLCHILDREN wins when both child flags are given.
    const ChildRule rule = (flags & RDW_ALLCHILDREN)  ? ChildRule::all
                           : (flags & RDW_NOCHILDREN) ? ChildRule::none
                                                      : ChildRule::by_style;
    for (HWND target : targets) {
        Window* w = find_window(target);
        // Windows of other threads are passed over, and the call still answers TRUE.
        if (!w || w->thread != GetCurrentThreadId()) continue;
        gdi::Region area = region_of(*w, rect);
        RECT box;
        // A region counts only when no rectangle is given, and then as its bounding box.
        if (region && !rect && GetRgnBox(region, &box) != 0) area = region_of(*w, &box);
        // Invalidation comes before painting, so RDW_INVALIDATE with RDW_UPDATENOW paints the new
        // area within this call.
        if (flags & RDW_INVALIDATE) invalidate(*w, area, (flags & RDW_ERASE) != 0, rule);
        if (flags & RDW_VALIDATE) validate(*w, area, rule);
        if (flags & RDW_NOERASE) w->erase_pending = false;
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) paint_now(*w, rule);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    Window* w = painting_window(hwnd);
    if (!w || !paint) return nullptr;
    // The region and the erase flag are taken before any message is sent, so whatever the erase
    // handler invalidates is kept for a later WM_PAINT.
    gdi::Region update = std::move(w->update);
    w->update = gdi::Region();
    const bool erase = w->erase_pending;
    w->erase_pending = false;

    const gdi::Rect box = update.empty() ? gdi::Rect{} : update.bounds();
    const gdi::Rect origin = rect_in_top_level(*w);
    // The clip is the update region in top-level coordinates, cut to what is visible; rcPaint
    // stays in client coordinates and is the box of the unclipped region.
    gdi::Region clip = update;
    clip.offset(origin.left, origin.top);
    clip.intersect(visible_area(*w));
    HDC hdc = window_dc(*w, clip);
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    paint->rcPaint = {box.left, box.top, box.right, box.bottom};
    paint->fErase = FALSE;
    // fErase tells the caller to erase the background itself: it is TRUE only when an erase was
    // due and the procedure answered 0.
    if (erase && hdc)
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    gdi::release_window_dc(paint->hdc);
    if (Window* w = find_window(hwnd)) mark_changed(*w);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    // Without a window the context gets a default surface and region, not the screen's pixels.
    if (!hwnd) return gdi::create_window_dc(gdi::Surface{}, gdi::Point{}, gdi::Region());
    Window* w = painting_window(hwnd);
    if (!w) return nullptr;
    return window_dc(*w, visible_area(*w));
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (!gdi::release_window_dc(hdc)) return 0;
    // Drawing through GetDC leaves no trace in the update regions, so the flag is set on each
    // successful release, drawn on or not.
    if (Window* w = find_window(hwnd)) mark_changed(*w);
    return 1;
}
