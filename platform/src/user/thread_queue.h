// The message queue of one thread: posted messages, messages sent from other threads, the
// quit request and the thread's timers. WM_PAINT is generated from the window tree through
// the window hooks, so the queue knows nothing of windows.
#pragma once

#include "win32/user.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plat::user {

using Clock = std::chrono::steady_clock;

// What the window tree lends the queue. Until a window tree installs itself there are no
// windows: nothing needs painting and messages to windows go nowhere.
struct WindowHooks {
    // The first window of the calling thread (below `filter`, or any when null) whose update
    // region is not empty, parents before children; null when none.
    HWND (*next_to_paint)(HWND filter) = nullptr;
    // Calls the window's procedure on the calling thread.
    LRESULT (*call_procedure)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    // The thread that owns a window, 0 when the handle names no window.
    DWORD (*owner_thread)(HWND) = nullptr;
};
void install_window_hooks(const WindowHooks& hooks);
const WindowHooks& window_hooks();

// An outside source of input for the thread that shows windows (the display backend): it
// turns its events into posted messages, and replaces the queue's own sleep so the thread
// wakes for display events and for messages alike.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void pump() = 0;                                       // owner thread, never blocks
    virtual void wait(std::optional<Clock::time_point> until) = 0; // owner thread
    virtual void wake() = 0;                                       // any thread
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD thread_id) : thread_id_(thread_id) {}
    ~ThreadQueue();

    // The calling thread's queue, made on first use.
    static ThreadQueue& current();
    // The queue of a thread, or null when the thread has none (yet or any more).
    static std::shared_ptr<ThreadQueue> of_thread(DWORD thread_id);

    DWORD thread_id() const { return thread_id_; }

    void post(const MSG& msg); // any thread
    // A message that comes next, before anything posted earlier: what TranslateMessage
    // makes of a key is read before the input that followed the key.
    void post_next(const MSG& msg);
    void post_quit(int exit_code);

    // Runs `call` on this queue's thread and returns its result. On the own thread the call is
    // made at once; from another thread the caller waits and meanwhile serves calls made to
    // its own queue, so two threads sending to each other do not deadlock.
    LRESULT call_on_thread(std::function<LRESULT()> call);

    // Retrieves the next message of the owner thread in the system's order. Returns false
    // when nothing matched and `wait` is false.
    bool retrieve(MSG& out, HWND filter, UINT min, UINT max, bool remove, bool wait);

    UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
    bool kill_timer(HWND hwnd, UINT_PTR id);
    void kill_timers_of(HWND hwnd);

    void set_event_pump(EventPump* pump);
    void wake();

    // Work for the first moment a thread that waits for messages has nothing to do (a window
    // thread: its first window is up and painted). Run once, on that thread, before it waits.
    static void at_first_idle(std::function<void()> work);

private:
    struct IncomingCall;
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        std::chrono::milliseconds interval;
        TIMERPROC proc;
        Clock::time_point due;
    };

    bool run_incoming_calls();
    static void complete(IncomingCall& call, LRESULT result);
    bool take_posted(MSG& out, HWND filter, UINT min, UINT max, bool remove);
    bool take_timer(MSG& out, HWND filter, UINT min, UINT max, bool remove);
    std::optional<Clock::time_point> next_timer_due();
    void wait_for_work(std::optional<Clock::time_point> until);
    // Records, with the mutex held, whether the queue holds anything at all.
    void note_contents();

    // True while nothing is posted, sent, quit or timed and no pump is set: a peek that finds
    // nothing then costs one load instead of the mutex several times over. A worker that
    // peeks before every small read of a transfer relies on that.
    std::atomic<bool> empty_{true};

    const DWORD thread_id_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<IncomingCall>> incoming_;
    bool quit_ = false;
    int quit_code_ = 0;
    std::vector<Timer> timers_;
    UINT_PTR next_thread_timer_id_ = 1;
    EventPump* pump_ = nullptr;
};

bool message_in_range(UINT message, UINT min, UINT max);

} // namespace plat::user
