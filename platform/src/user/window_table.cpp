/*
 * Owns the Window objects in one map keyed by handle, and answers lookups, listings and walks up
 * the parent links. The mutex covers only the map access, so a pointer from find_window is good
 * only until erase_window_object removes that window. The walks take the lock afresh for each
 * ancestor. Creation and erasure also keep a per-thread count of windows.
 */
#include "user/window.h"

#include <map>
#include <mutex>

namespace plat::user {

namespace {

std::mutex g_table_mutex;
std::map<HWND, std::unique_ptr<Window>> g_windows; // ordered by handle: creation order
std::uintptr_t g_next_handle = 0x10000;
// Windows of the calling thread: lets a thread without any skip the table when it looks for
// windows to paint, many times a second.
thread_local int t_own_windows = 0;

} // namespace

Window* find_window(HWND hwnd) {
    std::lock_guard lock(g_table_mutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

DWORD owner_thread_of(HWND hwnd) {
    std::lock_guard lock(g_table_mutex);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? 0 : it->second->thread;
}

Window& create_window_object(DWORD thread) {
    std::lock_guard lock(g_table_mutex);
    auto window = std::make_unique<Window>();
    window->handle = reinterpret_cast<HWND>(g_next_handle);
    // Handles only rise, 0x10000 and then 0x10004, which is what makes the map's order the
    // creation order.
    g_next_handle += 4;
    window->thread = thread;
    if (thread == GetCurrentThreadId()) ++t_own_windows;
    Window& ref = *window;
    g_windows.emplace(ref.handle, std::move(window));
    return ref;
}

void erase_window_object(HWND hwnd) {
    // Takes the object out of the map so that it dies after the lock is released: a ClassData
    // destructor that looks up a window would otherwise deadlock on the mutex.
    std::unique_ptr<Window> doomed;
    {
        std::lock_guard lock(g_table_mutex);
        auto it = g_windows.find(hwnd);
        if (it == g_windows.end()) return;
        doomed = std::move(it->second);
        g_windows.erase(it);
    }
    if (doomed->thread == GetCurrentThreadId()) --t_own_windows;
}

bool thread_owns_windows() {
    return t_own_windows > 0;
}

std::vector<HWND> top_level_windows() {
    std::lock_guard lock(g_table_mutex);
    std::vector<HWND> result;
    for (auto& [hwnd, window] : g_windows)
        if (!window->is_child()) result.push_back(hwnd);
    return result;
}

std::vector<HWND> top_level_windows_of(DWORD thread) {
    std::lock_guard lock(g_table_mutex);
    std::vector<HWND> result;
    for (auto& [hwnd, window] : g_windows)
        if (!window->is_child() && window->thread == thread) result.push_back(hwnd);
    return result;
}

Window* top_level_of(Window& window) {
    Window* w = &window;
    while (w->is_child()) {
        Window* parent = find_window(w->parent);
        if (!parent) return nullptr;
        w = parent;
    }
    return w;
}

gdi::Rect rect_in_top_level(const Window& window) {
    if (!window.is_child()) return {0, 0, window.width(), window.height()};
    // The top-level window's own position is left out: a child at left 10 inside a child at left
    // 20 gives 30, wherever the top-level window is on the screen.
    gdi::Rect r = window.rect;
    for (Window* p = find_window(window.parent); p && p->is_child(); p = find_window(p->parent)) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    return r;
}

bool is_shown(const Window& window) {
    for (const Window* w = &window; w; w = w->is_child() ? find_window(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

} // namespace plat::user
