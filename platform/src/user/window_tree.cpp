// Creating and destroying windows, the tree, geometry, visibility and window data.
#include "user/display/display.h"
#include "user/painting.h"
#include "user/window.h"
#include "user/window_class.h"

#include <algorithm>
#include <cstring>

using namespace plat::user;
namespace gdi = plat::gdi;

namespace {

// Refuses windows that are being destroyed as well as unknown handles. A handler of WM_DESTROY
// therefore finds that functions built on this fail for its own window.
Window* checked(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

// Adds up the offsets to the top-level window: a child at (10, 20) in a window at (100, 50) starts
// at (110, 70). There is no frame to allow for, as client area and window rectangle coincide.
POINT screen_origin(const Window& window) {
    POINT p{window.rect.left, window.rect.top};
    for (Window* a = window.is_child() ? find_window(window.parent) : nullptr; a;
         a = a->is_child() ? find_window(a->parent) : nullptr) {
        p.x += a->rect.left;
        p.y += a->rect.top;
    }
    return p;
}

// The old picture is lost and all pixels become zero, so the whole window has to be painted again
// afterwards.
void resize_back_buffer(Window& top) {
    top.pixels.assign(static_cast<size_t>(std::max(0, top.width())) *
                          static_cast<size_t>(std::max(0, top.height())),
                      0);
}

// The area a child covers, as an update of its parent.
void invalidate_under(Window& child) {
    if (!child.is_child()) return;
    // The child's rectangle is already in the parent's client coordinates and needs no shift.
    if (Window* parent = find_window(child.parent))
        invalidate(*parent, gdi::Region(child.rect), true, ChildRule::by_style);
}

void destroy_tree(Window& window) {
    // Set before any message goes out: it makes checked refuse the window and keeps the loop below
    // from entering one already on its way out.
    window.destroying = true;
    const HWND hwnd = window.handle;
    // Owned top-level windows go first, as the system does.
    for (HWND other : top_level_windows()) {
        Window* o = find_window(other);
        if (o && o->owner == hwnd && !o->destroying) destroy_tree(*o);
    }
    // Focus and capture are given up while the handle can still be found.
    if (GetFocus() == hwnd) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!window.is_child()) display().window_closing(window);
    // WM_DESTROY reaches a parent before its children and WM_NCDESTROY after them, so at the
    // latter no child is left.
    call_procedure(hwnd, WM_DESTROY, 0, 0);
    // A copy, since each child removes itself from the list as it goes.
    for (HWND child : std::vector<HWND>(window.children))
        if (Window* c = find_window(child)) destroy_tree(*c);
    call_procedure(hwnd, WM_NCDESTROY, 0, 0);
    // Comes after the last message, so timers set by the destroy handlers go too.
    if (auto queue = ThreadQueue::of_thread(window.thread)) queue->kill_timers_of(hwnd);
    if (window.is_child()) {
        if (Window* parent = find_window(window.parent)) {
            const auto at = std::find(parent->children.begin(), parent->children.end(), hwnd);
            if (at != parent->children.end()) {
                // children and child_ids run in parallel. The id goes first because its position
                // is worked out from the iterator, which erasing the child would make invalid.
                parent->child_ids.erase(parent->child_ids.begin() +
                                        (at - parent->children.begin()));
                parent->children.erase(at);
            }
        }
    } else {
        if (GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        display().window_destroyed(window);
    }
    // The window object is gone after this, so it has to be the last step.
    erase_window_object(hwnd);
}

} // namespace

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu_or_id, HINSTANCE instance,
                     LPVOID param) {
    install_window_tree();
    ThreadQueue::current(); // other threads can send to the window from now on
    const WindowClass* wc = class_name ? find_window_class(class_name) : nullptr;
    if (!wc) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent_window = parent ? checked(parent) : nullptr;
    // A child needs a living parent, while a top-level window may have no owner.
    if ((style & WS_CHILD) && !parent_window) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    Window& w = create_window_object(GetCurrentThreadId());
    w.window_class = wc;
    w.proc = wc->proc;
    // The procedure sees a hidden window during WM_CREATE, so nothing is painted before its state
    // is set up.
    w.style = style & ~WS_VISIBLE; // shown below, once created
    w.ex_style = ex_style;
    w.topmost = (ex_style & WS_EX_TOPMOST) != 0;
    w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    w.text = title ? title : "";
    // Bytes are rounded up to whole slots of 8: 10 bytes give (10 + 7) / 8 = 2 slots, and 24 give
    // 3.
    w.extra.assign(static_cast<size_t>(wc->window_extra + 7) / 8, 0);
    if (style & WS_CHILD) {
        w.parent = parent;
        w.id = reinterpret_cast<LONG_PTR>(menu_or_id);
        // Both lists must grow together, as GetDlgItem uses an index from one in the other.
        parent_window->children.push_back(w.handle);
        parent_window->child_ids.push_back(w.id);
    } else {
        w.owner = parent;
        // The buffer exists before WM_CREATE, so a handler can already draw through GetDC.
        resize_back_buffer(w);
        display().window_created(w);
    }
    // From here on the handle is used instead of the reference, because the procedure may destroy
    // the window.
    const HWND hwnd = w.handle;
    CREATESTRUCTA cs{param, instance, menu_or_id,  parent, height,     width,
                     y,     x,        LONG(style), title,  class_name, ex_style};
    // An answer of -1 rejects the creation, and the half-made window is taken down again.
    if (call_procedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The handler may have destroyed the window itself without answering -1.
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) {
        Window* created = find_window(hwnd);
        created->style |= WS_VISIBLE;
        // The whole client area is marked, so the first WM_PAINT covers it all.
        invalidate_client(*created, true);
        if (!created->is_child()) {
            display().window_shown(*created, true, true);
            SetActiveWindow(hwnd);
        }
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = checked(hwnd);
    if (!w) return FALSE;
    // Only the owning thread may destroy a window, as the handlers have to run there.
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Done while the link to the parent still exists, so that the parent repaints the area the
    // child covered.
    if (w->style & WS_VISIBLE) invalidate_under(*w);
    destroy_tree(*w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    // Turns FALSE as soon as destruction begins, before the object itself is erased.
    return w && !w->destroying ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && is_shown(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find_window(hwnd);
    // Looks at the window's own style only; a disabled parent does not count.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = checked(hwnd);
    if (!w) return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing to do when the state already fits: enabling an enabled window compares true with
    // true, sends no WM_ENABLE and returns FALSE.
    if (bool(enable) == !was_disabled) return was_disabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window gives up the focus, its own or a child's.
        for (HWND f = GetFocus(); f; f = GetParent(f))
            if (f == hwnd) {
                SetFocus(nullptr);
                break;
            }
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // The WM_ENABLE handler may have destroyed the window, hence the fresh lookup.
    if (Window* again = find_window(hwnd)) invalidate_client(*again, true);
    return was_disabled;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = checked(hwnd);
    if (!w) return FALSE;
    const BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    // Showing activates unless the command asks for no activation or for a minimized window.
    const bool activates = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                           command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) w->style |= WS_MINIMIZE;
    if (command == SW_RESTORE || command == SW_SHOWNORMAL) w->style &= ~WS_MINIMIZE;
    if (bool(was_visible) != show) {
        // Sent before the style changes, so the handler still sees the old visibility. It may also
        // destroy the window, so the pointer is fetched again.
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = find_window(hwnd);
        if (!w) return was_visible;
        if (show) {
            w->style |= WS_VISIBLE;
            invalidate_client(*w, true);
        } else {
            invalidate_under(*w);
            w->style &= ~WS_VISIBLE;
            // A hidden window must not keep the focus. GetParent climbs from a child to its parent
            // and from a top-level window to its owner, so focus in a window owned by this one is
            // dropped too.
            for (HWND f = GetFocus(); f; f = GetParent(f))
                if (f == hwnd) {
                    SetFocus(nullptr);
                    break;
                }
        }
        if (!w->is_child()) display().window_shown(*w, show, activates);
    }
    // Also reached when the window was visible already: showing it again brings activation but no
    // repaint.
    if (activates && !w->is_child()) SetActiveWindow(hwnd);
    return was_visible;
}

HWND GetDesktopWindow() {
    // A window that stands for the screen; it is never shown and owns no thread's input.
    static HWND desktop = [] {
        // Made on the first call and kept. Thread 0 means no owner, so SendMessageA to this handle
        // fails as for an invalid one.
        Window& w = create_window_object(0);
        w.window_class = find_window_class(WC_STATIC);
        w.proc = DefWindowProcA;
        w.style = WS_POPUP | WS_VISIBLE;
        w.rect = display().screen();
        return w.handle;
    }();
    return desktop;
}

HWND GetParent(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w) return nullptr;
    // For a top-level window this is the owner, which lets callers climb out of a dialog to the
    // window that opened it.
    return w->is_child() ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = find_window(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->is_child() ? nullptr : w->owner;
    // Siblings are in creation order, and raising a window does not change it. For a top-level
    // window they are the other top-level windows, whichever thread owns them.
    std::vector<HWND> siblings;
    if (w->is_child()) {
        Window* parent = find_window(w->parent);
        if (!parent) return nullptr;
        siblings = parent->children;
    } else {
        siblings = top_level_windows();
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it > siblings.begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    // A dialog may ask for every id there could be (30,000 of them as it starts): one look at
    // a list of a few ids each, rather than a look into the window table per child.
    Window* w = find_window(dialog);
    if (!w) return nullptr;
    // Direct children only. Of two with the same id the one created first is found, and ids are
    // compared as int, without their upper half.
    for (std::size_t i = 0; i < w->child_ids.size(); ++i)
        if (static_cast<int>(w->child_ids[i]) == id) return w->children[i];
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = find_window(hwnd);
    // A top-level window has no id of its own and answers 0.
    return w && w->is_child() ? static_cast<int>(w->id) : 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
    if (process_id) *process_id = 0;
    return owner_thread_of(hwnd);
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = checked(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const std::string& name = w->window_class->name;
    // Leaves room for the terminator: with a buffer of 10, msctls_progress32 is cut to the 9
    // characters msctls_pr, and 9 is returned.
    const int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = checked(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_ID:
        return w->id;
    case GWL_STYLE:
        // Goes through LONG, so a style with the top bit set comes back negative.
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    case GWL_USERDATA:
        return w->user_data;
    default:
        // An index from 0 up is a byte offset into the extra bytes, each slot holding 8: offsets
        // 0, 8 and 16 are slots 0, 1 and 2.
        if (index >= 0 && static_cast<size_t>(index) / 8 < w->extra.size())
            return w->extra[static_cast<size_t>(index) / 8];
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = checked(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC: {
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // A value that yields no procedure leaves the present one in place; the old one is
        // returned either way.
        if (WNDPROC proc = procedure_of_token(value)) w->proc = proc;
        return old;
    }
    case GWL_ID:
        old = w->id;
        w->id = value;
        // The parent's copy of the id has to follow, or GetDlgItem would go on finding the child
        // under its old id.
        if (Window* parent = w->is_child() ? find_window(w->parent) : nullptr) {
            const auto at = std::find(parent->children.begin(), parent->children.end(), hwnd);
            if (at != parent->children.end())
                parent->child_ids[at - parent->children.begin()] = value;
        }
        return old;
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // WS_VISIBLE changes only through ShowWindow, WS_CHILD never.
        w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_CHILD)) |
                   (w->style & (WS_VISIBLE | WS_CHILD));
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        return old;
    case GWL_USERDATA:
        old = w->user_data;
        w->user_data = value;
        return old;
    default:
        if (index >= 0 && static_cast<size_t>(index) / 8 < w->extra.size()) {
            old = w->extra[static_cast<size_t>(index) / 8];
            w->extra[static_cast<size_t>(index) / 8] = value;
            return old;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Only the procedure needs a token; the other values are cut to 32 bits.
    if (index == GWL_WNDPROC) {
        Window* w = checked(hwnd);
        return w ? token_of_procedure(w->proc) : 0;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index == GWL_WNDPROC) {
        Window* w = checked(hwnd);
        if (!w) return 0;
        const LONG old = token_of_procedure(w->proc);
        // Accepts the tokens that this function and GetWindowLongA return, so a subclassed
        // procedure can be put back.
        if (WNDPROC proc = procedure_of_token(value)) w->proc = proc;
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!checked(hwnd)) return FALSE;
    // Goes through the window's procedure, so a control decides for itself what its text is. A
    // null text is sent as an empty one.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated before any check can fail, so the caller reads an empty text for an invalid
    // window.
    buffer[0] = '\0';
    if (!checked(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!checked(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = checked(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->width(), w->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = checked(hwnd);
    if (!w || !rect) return FALSE;
    // The same rectangle as GetClientRect, moved to where the window lies on the screen.
    const POINT o = screen_origin(*w);
    *rect = {o.x, o.y, o.x + w->width(), o.y + w->height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = checked(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = screen_origin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = checked(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = screen_origin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = checked(hwnd);
    if (!w) return FALSE;
    // Order matters for top-level windows only. Another window given as insert_after has no
    // effect.
    if (!(flags & SWP_NOZORDER) && !w->is_child()) {
        if (insert_after == HWND_TOPMOST) w->topmost = true;
        if (insert_after == HWND_NOTOPMOST) w->topmost = false;
        if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST ||
            insert_after == HWND_TOP)
            display().window_raised(*w);
    }
    // Starts from the present rectangle and changes what the flags allow. From (10, 10, 110, 60),
    // a move to (30, 40) with SWP_NOSIZE gives (30, 40, 130, 90).
    gdi::Rect target = w->rect;
    if (!(flags & SWP_NOMOVE)) target = {x, y, x + w->width(), y + w->height()};
    if (!(flags & SWP_NOSIZE)) {
        target.right = target.left + std::max(0, cx);
        target.bottom = target.top + std::max(0, cy);
    }
    const bool moved = target.left != w->rect.left || target.top != w->rect.top;
    const bool sized = target.width() != w->width() || target.height() != w->height();
    // A call that changes nothing sends no WM_MOVE or WM_SIZE and repaints nothing.
    if (moved || sized) {
        const bool redraw = !(flags & SWP_NOREDRAW) && (w->style & WS_VISIBLE);
        // The area being left is invalidated before the rectangle changes; the new one follows
        // below.
        if (redraw) invalidate_under(*w);
        w->rect = target;
        if (!w->is_child()) {
            if (sized) resize_back_buffer(*w);
            display().window_moved(*w);
        }
        // A resized top-level window has a blank buffer, so it is invalidated even with
        // SWP_NOREDRAW.
        if (redraw || (sized && !w->is_child())) invalidate_client(*w, true);
        // Coordinates are cut to 16 bits each, so a left edge of -5 travels as 0xFFFB and the
        // receiver has to sign-extend it.
        if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(WORD(target.left), WORD(target.top)));
        // The WM_MOVE handler may have destroyed the window, and the later steps ask again for the
        // same reason.
        if (sized && IsWindow(hwnd))
            SendMessageA(hwnd, WM_SIZE, 0, MAKELONG(WORD(target.width()), WORD(target.height())));
    }
    // Shown only after the new geometry is in place, so it appears at its final position and size.
    if ((flags & SWP_SHOWWINDOW) && IsWindow(hwnd))
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) && IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Keeps the window's place in the order; without repaint the parent is not told to redraw the
    // area left behind.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The point is in the parent's client coordinates. Only direct children are tried, hidden ones are
// skipped, and the right and bottom edges lie outside. A point on no child gives the parent
// itself, one outside it null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = checked(parent);
    if (!w) return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= w->width() || point.y >= w->height())
        return nullptr;
    // The last created child lies on top, as it paints last.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = find_window(*it);
        if (c && (c->style & WS_VISIBLE) && point.x >= c->rect.left && point.x < c->rect.right &&
            point.y >= c->rect.top && point.y < c->rect.bottom)
            return *it;
    }
    return parent;
}

namespace plat::user {

gdi::Surface back_buffer(Window& top) {
    // The surface points into the window's own pixels, so it must not be used after
    // resize_back_buffer, which may move them.
    return gdi::Surface{top.pixels.data(), top.width(), top.height(), top.width()};
}

} // namespace plat::user
