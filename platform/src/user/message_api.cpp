// The Win32 surface of the message queue.
#include "user/input.h"
#include "user/thread_queue.h"

using plat::user::ThreadQueue;
using plat::user::window_hooks;

namespace {

BOOL post_to_thread(DWORD thread_id, const MSG& msg) {
    if (thread_id == GetCurrentThreadId()) ThreadQueue::current(); // the own queue always exists
    // The shared pointer keeps the queue alive through the post even if its thread ends meanwhile.
    auto queue = ThreadQueue::of_thread(thread_id);
    if (!queue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    queue->post(msg);
    return TRUE;
}

} // namespace

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (!msg) return FALSE;
    const bool removing = (remove & PM_REMOVE) != 0;
    if (!ThreadQueue::current().retrieve(*msg, hwnd, filter_min, filter_max, removing, false))
        return FALSE;
    // A message merely looked at leaves the key table alone; the key changes state when the
    // message is really removed.
    if (removing) plat::user::input::track_key_state(*msg);
    return TRUE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    // Minus one sets the error apart from the 0 that means WM_QUIT.
    if (!msg) return -1;
    // A waiting, removing retrieve returns only once it has a message, so its result needs no
    // check.
    ThreadQueue::current().retrieve(*msg, hwnd, filter_min, filter_max, true, true);
    plat::user::input::track_key_state(*msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const MSG msg{hwnd, message, wparam, lparam, GetTickCount(), {}};
    // Without a window the message goes to the calling thread itself, and DispatchMessageA will
    // not pass it to a procedure.
    if (!hwnd) return post_to_thread(GetCurrentThreadId(), msg);
    const auto& hooks = window_hooks();
    // Until the window hooks are installed no handle has an owner, and posting to a window fails
    // as for an invalid handle.
    const DWORD owner = hooks.owner_thread ? hooks.owner_thread(hwnd) : 0;
    if (!owner) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return post_to_thread(owner, msg);
}

BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
    return post_to_thread(thread_id, MSG{nullptr, message, wparam, lparam, GetTickCount(), {}});
}

void PostQuitMessage(int exit_code) {
    // Sets a flag instead of queueing a message, so messages already posted and matching the
    // filter are still handed out before WM_QUIT.
    ThreadQueue::current().post_quit(exit_code);
}

// Keys that stand for a character of their own become WM_CHAR; printable characters arrive
// as text input from the display, already in the code page.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    switch (msg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        // Goes to the front of the queue so the character follows its key directly: with Tab
        // handled and the text "a" already waiting, the tab character still arrives before the
        // "a".
        ThreadQueue::current().post_next(
            MSG{msg->hwnd, WM_CHAR, msg->wParam, msg->lParam, msg->time, msg->pt});
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // A timer with a procedure carries its address in lParam. It is called directly and the window
    // procedure does not see the message.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    const auto& hooks = window_hooks();
    if (!msg->hwnd || !hooks.call_procedure) return 0;
    return hooks.call_procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (!hwnd) return ThreadQueue::current().set_timer(nullptr, id, elapse_ms, proc);
    const auto& hooks = window_hooks();
    const DWORD owner = hooks.owner_thread ? hooks.owner_thread(hwnd) : 0;
    // The timer lives in the queue of the window's own thread, whichever thread asks for it, since
    // that thread's loop must produce the WM_TIMER.
    auto queue = owner ? ThreadQueue::of_thread(owner) : nullptr;
    if (!queue) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return queue->set_timer(hwnd, id, elapse_ms, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (!hwnd) {
        return ThreadQueue::current().kill_timer(nullptr, id) ? TRUE : FALSE;
    }
    const auto& hooks = window_hooks();
    const DWORD owner = hooks.owner_thread ? hooks.owner_thread(hwnd) : 0;
    queue = owner ? ThreadQueue::of_thread(owner) : nullptr;
    // FALSE covers an unknown window, a thread without a queue and a timer that is not set.
    return queue && queue->kill_timer(hwnd, id) ? TRUE : FALSE;
}
