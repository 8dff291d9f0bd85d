/*
 * Gives each thread a message queue and lets other threads post to it or run calls on it. A queue
 * is made on its thread's first use and found by others through a registry. Its mutex guards the
 * posted messages, incoming calls, timers and quit flag; changes from outside are followed by
 * wake(), which ends the owner's wait. The owner's retrieve() serves calls first, then posted
 * messages, painting and timers, and sleeps until the next timer is due. Callbacks run with no
 * queue lock held, because they may post or send in turn.
 */
#include "user/thread_queue.h"

#include <algorithm>
#include <unordered_map>

namespace plat::user {

namespace {

// Read without a lock, so the hooks must be in place before other threads start using their
// queues.
WindowHooks g_hooks;

std::mutex g_registry_mutex;
// Weak, so the registry does not keep the queue of a finished thread alive.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> g_registry;

std::mutex g_idle_mutex;
std::vector<std::function<void()>> g_first_idle_work;

void run_first_idle_work() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(g_idle_mutex);
        // Swapped out under the lock and run outside it, so an item can register more work without
        // deadlock, and each item runs once, on whichever thread gets idle first.
        work.swap(g_first_idle_work);
    }
    for (auto& item : work)
        item();
}

// Owns the calling thread's queue and unregisters it when the thread ends.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    QueueOwner() : queue(std::make_shared<ThreadQueue>(GetCurrentThreadId())) {
        std::lock_guard lock(g_registry_mutex);
        g_registry[queue->thread_id()] = queue;
    }
    ~QueueOwner() {
        // Stops new lookups first. The queue itself dies when its last holder lets go, which may
        // be another thread in the middle of a post.
        std::lock_guard lock(g_registry_mutex);
        g_registry.erase(queue->thread_id());
    }
};

} // namespace

// Shared by the waiting sender and the receiving queue, so either side may finish with it first.
struct ThreadQueue::IncomingCall {
    std::function<LRESULT()> call;
    std::shared_ptr<ThreadQueue> sender;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's mutex
};

void install_window_hooks(const WindowHooks& hooks) {
    g_hooks = hooks;
}
const WindowHooks& window_hooks() {
    return g_hooks;
}

bool message_in_range(UINT message, UINT min, UINT max) {
    // Two zeros mean no filter; otherwise both ends of the range are included.
    if (min == 0 && max == 0) return true;
    return message >= min && message <= max;
}

namespace {

// WM_PAINT is never queued: it stays pending until the window validates its update region.
bool take_paint(MSG& out, HWND filter, UINT min, UINT max) {
    // The range is tested before the hook is called, because looking for a window to paint may
    // also present finished ones.
    if (!g_hooks.next_to_paint || !message_in_range(WM_PAINT, min, max)) return false;
    HWND hwnd = g_hooks.next_to_paint(filter);
    if (!hwnd) return false;
    out = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {}};
    return true;
}

} // namespace

ThreadQueue& ThreadQueue::current() {
    thread_local QueueOwner owner;
    return *owner.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::of_thread(DWORD thread_id) {
    std::lock_guard lock(g_registry_mutex);
    auto it = g_registry.find(thread_id);
    // Null as well when the entry is still there but its queue has already been destroyed.
    return it == g_registry.end() ? nullptr : it->second.lock();
}

ThreadQueue::~ThreadQueue() {
    // Senders still waiting for this thread get 0 rather than waiting for ever.
    for (auto& call : incoming_)
        complete(*call, 0);
}

void ThreadQueue::complete(IncomingCall& call, LRESULT result) {
    {
        // The sender's mutex is used, not the receiver's, because the sender checks the flag under
        // its own.
        std::lock_guard lock(call.sender->mutex_);
        call.result = result;
        call.done = true;
    }
    // Outside the block above, since wake() takes the same mutex.
    call.sender->wake();
}

void ThreadQueue::wake() {
    EventPump* pump;
    {
        std::lock_guard lock(mutex_);
        // Remembered in a flag, so a wake that comes just before the owner starts to wait is not
        // lost.
        signalled_ = true;
        pump = pump_;
    }
    cv_.notify_all();
    if (pump) pump->wake();
}

void ThreadQueue::set_event_pump(EventPump* pump) {
    std::lock_guard lock(mutex_);
    pump_ = pump;
    note_contents();
}

void ThreadQueue::post(const MSG& msg) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(msg);
        note_contents();
    }
    wake();
}

void ThreadQueue::post_next(const MSG& msg) {
    {
        std::lock_guard lock(mutex_);
        // Placed ahead of all posted messages; TranslateMessage relies on this.
        posted_.push_front(msg);
        note_contents();
    }
    wake();
}

void ThreadQueue::post_quit(int exit_code) {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // A second call before WM_QUIT is taken replaces the exit code.
        quit_code_ = exit_code;
        note_contents();
    }
    wake();
}

LRESULT ThreadQueue::call_on_thread(std::function<LRESULT()> call) {
    ThreadQueue& self = current();
    if (&self == this) return call();

    auto incoming = std::make_shared<IncomingCall>();
    incoming->call = std::move(call);
    incoming->sender = of_thread(self.thread_id());
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(incoming);
        note_contents();
    }
    wake();
    for (;;) {
        {
            std::lock_guard lock(self.mutex_);
            if (incoming->done) return incoming->result;
        }
        // While waiting, the sender serves calls made to it. If A sends to B and B's handler sends
        // back to A, both would otherwise wait for ever.
        if (!self.run_incoming_calls()) self.wait_for_work(std::nullopt);
    }
}

bool ThreadQueue::run_incoming_calls() {
    bool ran = false;
    for (;;) {
        std::shared_ptr<IncomingCall> next;
        {
            std::lock_guard lock(mutex_);
            if (incoming_.empty()) return ran;
            next = incoming_.front();
            // Removed before it runs: the call may itself send a message and enter this loop
            // again, and must not find itself there.
            incoming_.pop_front();
            note_contents();
        }
        // The call finishes before complete() takes a lock, so it is free to use this queue or the
        // sender's.
        complete(*next, next->call());
        ran = true;
    }
}

bool ThreadQueue::take_posted(MSG& out, HWND filter, UINT min, UINT max, bool remove) {
    std::lock_guard lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        // Messages that do not match keep their place. A window filter also passes over thread
        // messages, whose handle is null.
        if (filter && it->hwnd != filter) continue;
        if (!message_in_range(it->message, min, max)) continue;
        out = *it;
        if (remove) {
            posted_.erase(it);
            note_contents();
        }
        return true;
    }
    // Reached only when no posted message matches. The window filter is not applied, so a loop
    // that reads one window's messages still learns of the quit.
    if (quit_ && message_in_range(WM_QUIT, min, max)) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0, GetTickCount(), {}};
        if (remove) {
            quit_ = false;
            note_contents();
        }
        return true;
    }
    return false;
}

bool ThreadQueue::take_timer(MSG& out, HWND filter, UINT min, UINT max, bool remove) {
    if (!message_in_range(WM_TIMER, min, max)) return false;
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto& timer : timers_) {
        // The first due timer in list order is taken, not the one most overdue.
        if (timer.due > now) continue;
        if (filter && timer.hwnd != filter) continue;
        out = MSG{timer.hwnd,     WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc),
                  GetTickCount(), {}};
        // Like the system, one WM_TIMER stands for all the periods that passed: the next one
        // comes a full interval after this one was taken.
        if (remove) timer.due = now + timer.interval;
        return true;
    }
    return false;
}

// Empty without timers, and the owner then sleeps until it is woken.
std::optional<Clock::time_point> ThreadQueue::next_timer_due() {
    std::lock_guard lock(mutex_);
    std::optional<Clock::time_point> next;
    for (auto& timer : timers_)
        if (!next || timer.due < *next) next = timer.due;
    return next;
}

void ThreadQueue::wait_for_work(std::optional<Clock::time_point> until) {
    std::unique_lock lock(mutex_);
    if (pump_) {
        EventPump* pump = pump_;
        // Something arrived since the last wait, so the signal is used up and the caller looks
        // again without sleeping.
        if (signalled_) {
            signalled_ = false;
            return;
        }
        // Released during the pump's wait; otherwise wake() would block on this mutex and could
        // not reach the pump.
        lock.unlock();
        pump->wait(until);
        lock.lock();
        signalled_ = false;
        return;
    }
    // The flag is what counts, so a spurious wakeup of the condition variable does not end the
    // wait.
    auto ready = [&] { return signalled_; };
    if (until)
        cv_.wait_until(lock, *until, ready);
    else
        cv_.wait(lock, ready);
    signalled_ = false;
}

void ThreadQueue::at_first_idle(std::function<void()> work) {
    // Work may be added from another thread; it runs when some thread next finds nothing to do in
    // a waiting retrieve.
    std::lock_guard lock(g_idle_mutex);
    g_first_idle_work.push_back(std::move(work));
}

bool ThreadQueue::retrieve(MSG& out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
    // With nothing queued only painting can be due.
    if (!wait && empty_.load(std::memory_order_acquire)) return take_paint(out, filter, min, max);
    for (;;) {
        EventPump* pump;
        {
            std::lock_guard lock(mutex_);
            pump = pump_;
        }
        // The pump comes first, so display events it turns into messages can be returned in this
        // same pass.
        if (pump) pump->pump();
        run_incoming_calls();
        if (take_posted(out, filter, min, max, remove)) return true;
        // The remove flag plays no part: a paint message stays due until the update region is
        // emptied.
        if (take_paint(out, filter, min, max)) return true;
        if (take_timer(out, filter, min, max, remove)) return true;
        if (!wait) return false;
        run_first_idle_work();
        // If the idle work posted something to this queue, the signal is already set and the wait
        // returns at once.
        wait_for_work(next_timer_due());
    }
}

UINT_PTR ThreadQueue::set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    // Intervals below 10 ms are raised to 10, so a request for 0 or 1 does not keep the loop busy
    // without pause.
    const auto interval = std::chrono::milliseconds(std::max<UINT>(elapse_ms, 10));
    {
        std::lock_guard lock(mutex_);
        if (!hwnd) {
            // Thread timers get ids of their own; an id given with no window names an
            // existing thread timer to reset.
            auto it = std::find_if(timers_.begin(), timers_.end(),
                                   [&](auto& t) { return !t.hwnd && t.id == id; });
            if (it == timers_.end()) {
                // The id passed in is ignored when it names no existing thread timer; the caller
                // must keep the returned one to stop the timer.
                id = next_thread_timer_id_++;
                timers_.push_back({nullptr, id, interval, proc, Clock::now() + interval});
            } else {
                *it = {nullptr, id, interval, proc, Clock::now() + interval};
            }
        } else {
            auto it = std::find_if(timers_.begin(), timers_.end(),
                                   [&](auto& t) { return t.hwnd == hwnd && t.id == id; });
            // Window timers are known by window and id together, so setting the same pair again
            // replaces the procedure and interval and starts the period anew.
            Timer timer{hwnd, id, interval, proc, Clock::now() + interval};
            if (it == timers_.end())
                timers_.push_back(timer);
            else
                *it = timer;
            // The system answers a window timer with id 0 by a non-zero value all the same.
            if (id == 0) id = 1;
        }
        note_contents();
    }
    wake(); // a sleeping owner must learn of the new deadline
    return id;
}

bool ThreadQueue::kill_timer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](auto& t) { return t.hwnd == hwnd && t.id == id; });
    // False when no such timer exists. A WM_TIMER already retrieved is not called back.
    if (it == timers_.end()) return false;
    timers_.erase(it);
    note_contents();
    return true;
}

void ThreadQueue::kill_timers_of(HWND hwnd) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](auto& t) { return t.hwnd == hwnd; });
    // Goes beyond timers: messages still posted for the window are dropped too, so none is
    // retrieved for it later.
    std::erase_if(posted_, [&](auto& m) { return m.hwnd == hwnd; });
    note_contents();
}

void ThreadQueue::note_contents() {
    // Lets retrieve() skip the lock when polling an idle queue. Callers hold the mutex and must
    // call this after each change to these members. One timer is enough to make it false even if
    // not due, and a pump keeps it false because its events are seen only by pumping.
    empty_.store(posted_.empty() && incoming_.empty() && timers_.empty() && !quit_ && !pump_,
                 std::memory_order_release);
}

} // namespace plat::user
