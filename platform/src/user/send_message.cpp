// Delivering messages to window procedures, on the own thread or across threads.
#include "user/painting.h"
#include "user/thread_queue.h"
#include "user/window.h"

#include <mutex>
#include <vector>

namespace plat::user {

namespace {

// Tokens are small negative numbers that no procedure address can be.
constexpr LONG kFirstToken = static_cast<LONG>(0xFFFF0000u);

std::mutex g_tokens_mutex;
// A token is kFirstToken plus an index into this list. Entries are only appended, so a token once
// given out keeps its meaning.
std::vector<WNDPROC> g_token_procs;

} // namespace

// The same procedure gets the same token each time. The third distinct one has index 2, and so the
// token -65536 + 2 = -65534.
LONG token_of_procedure(WNDPROC proc) {
    if (!proc) return 0;
    std::lock_guard lock(g_tokens_mutex);
    for (size_t i = 0; i < g_token_procs.size(); ++i)
        if (g_token_procs[i] == proc) return kFirstToken + static_cast<LONG>(i);
    g_token_procs.push_back(proc);
    return kFirstToken + static_cast<LONG>(g_token_procs.size() - 1);
}

// Values outside the token range are taken as plain pointers, so callers may pass either. A token
// beyond the list gives null.
WNDPROC procedure_of_token(LONG_PTR value) {
    if (value >= kFirstToken && value < 0) {
        std::lock_guard lock(g_tokens_mutex);
        const auto index = static_cast<size_t>(value - kFirstToken);
        return index < g_token_procs.size() ? g_token_procs[index] : nullptr;
    }
    return reinterpret_cast<WNDPROC>(value);
}

// A window that is gone, or has no procedure, answers 0.
LRESULT call_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = find_window(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wparam, lparam);
}

void install_window_tree() {
    static std::once_flag once;
    std::call_once(once, [] {
        WindowHooks hooks;
        hooks.next_to_paint = next_to_paint;
        hooks.call_procedure = call_procedure;
        hooks.owner_thread = owner_thread_of;
        install_window_hooks(hooks);
    });
}

} // namespace plat::user

using namespace plat::user;
namespace gdi = plat::gdi;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const DWORD owner = owner_thread_of(hwnd);
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (owner == GetCurrentThreadId()) return call_procedure(hwnd, message, wparam, lparam);
    auto queue = ThreadQueue::of_thread(owner);
    if (!queue) return 0;
    // The handle is looked up again on the owning thread, as the window may be destroyed before
    // the call runs there. The arguments are copied, but the memory they point to stays the
    // sender's, which waits for the result.
    return queue->call_on_thread([=] { return call_procedure(hwnd, message, wparam, lparam); });
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC target = procedure_of_token(reinterpret_cast<LONG_PTR>(proc));
    return target ? target(hwnd, message, wparam, lparam) : 0;
}
