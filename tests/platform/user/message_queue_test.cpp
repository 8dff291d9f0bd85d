/*
 * Checks a thread's message queue: order, filters, quitting, timers, key translation and calls
 * between threads. Tests that run in one process use the same thread's queue, so a message one of
 * them left behind would turn up in the next.
 */
#include "user/thread_queue.h"
#include "win32/user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Empties the calling thread's queue without dispatching, so that leftover messages show up in a
// comparison.
std::vector<UINT> drain_messages() {
    std::vector<UINT> seen;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        seen.push_back(msg.message);
    return seen;
}

} // namespace

TEST(MessageQueue, PostedMessagesComeInOrderAndQuitComesLast) {
    // Quit is posted first yet handed out last: it waits until the posted messages are gone.
    // GetMessageA then returns FALSE with the exit code 3 in wParam, and does so once.
    PostQuitMessage(3);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 10, 20);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u); // still there after a look
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, RangeFilterSkipsOtherMessages) {
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    EXPECT_EQ(drain_messages(), std::vector<UINT>{WM_USER + 1});
}

TEST(MessageQueue, GetMessageWakesForAPostFromAnotherThread) {
    const DWORD me = GetCurrentThreadId();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // make sure the queue exists
    std::thread other([me] {
        // The pause normally lets the main thread get into GetMessageA first, so that the post has
        // to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostThreadMessageA(me, WM_USER + 7, 1, 2);
    });
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 7u);
    other.join();
}

TEST(MessageQueue, PostingToAThreadWithoutQueueFails) {
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0));
}

namespace {
std::atomic<int> g_ticks{0};
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}
} // namespace

TEST(MessageQueue, ThreadTimerCallsItsProcedureThroughDispatch) {
    g_ticks = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, count_tick);
    ASSERT_NE(id, 0u);
    MSG msg;
    // The count is tested first, so no further message is awaited after the third tick; msg still
    // holds that tick for the checks below.
    while (g_ticks < 3 && GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, TranslateTurnsControlKeysIntoCharacters) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_TAB, VK_BACK}) {
        MSG down{nullptr, WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_TRUE(TranslateMessage(&down));
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_CHAR);
        // These virtual keys have the same numbers as their characters: VK_RETURN and carriage
        // return are both 13.
        EXPECT_EQ(msg.wParam, key);
    }
    MSG letter{nullptr, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&letter));
    EXPECT_TRUE(drain_messages().empty());
}

TEST(MessageQueue, CrossThreadCallsServeEachOtherWhileWaiting) {
    using plat::user::ThreadQueue;
    const DWORD main_thread = GetCurrentThreadId();
    ThreadQueue::current();
    std::atomic<DWORD> worker_id{0};
    std::thread worker([&] {
        // The queue must exist before the id is published, as the main thread looks the queue up
        // as soon as it sees the id.
        ThreadQueue::current();
        worker_id = GetCurrentThreadId();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0)) {
        }
    });
    while (!worker_id)
        std::this_thread::yield();
    // The worker calls back into this thread while this thread waits for the worker.
    const LRESULT result = ThreadQueue::of_thread(worker_id)->call_on_thread([&] {
        // The inner call runs on the main thread and gives 40, the worker adds 2. If a waiting
        // thread did not serve calls, both would wait forever.
        return ThreadQueue::of_thread(main_thread)->call_on_thread([] { return LRESULT(40); }) + 2;
    });
    EXPECT_EQ(result, 42);
    // Posted like this, WM_QUIT makes the worker's GetMessageA return zero, which ends its loop.
    PostThreadMessageA(worker_id, WM_QUIT, 0, 0);
    worker.join();
}
