/*
 * Drives the platform's window calls with windows of one test class and checks tree links,
 * geometry, subclassing, sends between threads, paint order, clipping and timers. Tests build
 * their windows with make; the shared procedure logs selected messages in g_events and fills the
 * client area with the colour stored in the window. Paint tests first settle or hide the window,
 * empty the log, trigger one change, and then compare the log or read pixels. The log is a global
 * that outlives each test, so the fixture empties it before every one.
 */
#include "tests/platform/user/headless_fixture.h"
#include "win32/paint.h"

#include <atomic>
#include <thread>

namespace {

// The defaulted comparison lets whole logs be compared as vectors, so one expectation covers the
// order, the window and the absence of extra messages.
struct Event {
    HWND hwnd;
    UINT message;
    bool operator==(const Event&) const = default;
};
// Needs no lock: a window procedure runs on the thread that created the window, and the tests
// create theirs on the test thread.
std::vector<Event> g_events;

// Paints its client area in the colour kept in GWL_USERDATA and records what it receives.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // This switch only logs. What is returned is decided further down, so WM_DESTROY, WM_TIMER and
    // WM_SHOWWINDOW still go on to DefWindowProcA.
    switch (message) {
    case WM_ERASEBKGND:
    case WM_DESTROY:
    case WM_TIMER:
    case WM_SHOWWINDOW:
        g_events.push_back({hwnd, message});
        break;
    default:
        break;
    }
    // BeginPaint also validates the update region; without it WM_PAINT would be generated again
    // and again.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps); // erases first when asked to
        // Logged after BeginPaint, so an erase sent from there stands before the paint in the log.
        g_events.push_back({hwnd, WM_PAINT});
        RECT all{0, 0, 1000, 1000};
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongA(hwnd, GWL_USERDATA)));
        FillRect(hdc, &all, brush); // the clip keeps this to the update region
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Nonzero means the background is done, so the pixels come from the WM_PAINT fill alone.
    if (message == WM_ERASEBKGND) return 1;
    // Answers with the id of the thread the procedure runs on, which lets a test prove where a
    // sent message was handled.
    if (message == WM_USER) return static_cast<LRESULT>(GetCurrentThreadId());
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void register_recording_class() {
    // The static initialiser runs once per process; registering the same class name again for the
    // next test would fail.
    static bool done = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = "Recording";
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(done);
}

// Takes edges where CreateWindowExA wants sizes: {10, 20, 60, 40} becomes a 50 by 20 window at
// (10, 20). A child's position counts from its parent's client area, a popup's from the screen.
// For a child the menu argument carries the control id.
HWND make(HWND parent, int id, RECT r, COLORREF color, DWORD style = WS_VISIBLE) {
    HWND hwnd =
        CreateWindowExA(0, "Recording", "", style | (parent ? WS_CHILD : WS_POPUP), r.left, r.top,
                        r.right - r.left, r.bottom - r.top, parent,
                        reinterpret_cast<void*>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SetWindowLongA(hwnd, GWL_USERDATA, static_cast<LONG>(color));
    return hwnd;
}

class WindowTree : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        register_recording_class();
        g_events.clear();
    }
};

} // namespace

TEST_F(WindowTree, LinksGeometryAndLookups) {
    HWND top = make(nullptr, 0, {100, 50, 300, 250}, RGB(1, 1, 1));
    HWND a = make(top, 10, {10, 20, 60, 40}, RGB(2, 2, 2));
    HWND b = make(top, 11, {5, 5, 15, 15}, RGB(3, 3, 3));
    HWND inner = make(a, 12, {1, 2, 11, 12}, RGB(4, 4, 4));

    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(top, 11), b);
    EXPECT_EQ(GetDlgItem(top, 12), nullptr); // only direct children
    EXPECT_EQ(GetDlgCtrlID(inner), 12);
    EXPECT_TRUE(IsChild(top, inner));

    char name[16];
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(GetClassNameA(a, name, sizeof(name)), 9);
    EXPECT_STREQ(name, "Recording");

    RECT r;
    GetWindowRect(inner, &r);
    // Offsets add up through the parents: left is 100 + 10 + 1 = 111, top is 50 + 20 + 2 = 72.
    EXPECT_EQ(r.left, 100 + 10 + 1);
    EXPECT_EQ(r.top, 50 + 20 + 2);
    GetClientRect(inner, &r);
    EXPECT_EQ(r.right, 10);
    POINT p{0, 0};
    // (0, 0) becomes (111, 72) on the screen, and taking off the origin (100, 50) of top leaves
    // (11, 22).
    ClientToScreen(inner, &p);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 22);

    // SWP_NOMOVE makes the two zeros count for nothing, so the left edge stays at 100 + 10.
    SetWindowPos(a, nullptr, 0, 0, 80, 30, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.right - r.left, 80);
    // The last two numbers are width and height, not edges.
    MoveWindow(a, 1, 2, 3, 4, TRUE);
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 101);
    EXPECT_EQ(r.bottom - r.top, 4);

    const LONG style = GetWindowLongA(a, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
    ShowWindow(a, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(inner)); // hidden with its parent
    EXPECT_FALSE(GetWindowLongA(a, GWL_STYLE) & WS_VISIBLE);

    SetWindowTextA(b, "Hallo");
    // Room for three characters and the zero: the text is cut and the result counts what was
    // copied, while the length query below still reports all five.
    char text[4];
    EXPECT_EQ(GetWindowTextA(b, text, sizeof(text)), 3);
    EXPECT_STREQ(text, "Hal");
    EXPECT_EQ(GetWindowTextLengthA(b), 5);

    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    // WM_DESTROY reaches the parent before its child.
    std::vector<Event> destroyed;
    // Filtered, because hiding the window above was logged too.
    for (auto& e : g_events)
        if (e.message == WM_DESTROY) destroyed.push_back(e);
    EXPECT_EQ(destroyed, (std::vector<Event>{{a, WM_DESTROY}, {inner, WM_DESTROY}}));

    // Lookups by id follow destruction and a changed id.
    EXPECT_EQ(GetDlgItem(top, 10), nullptr);
    EXPECT_EQ(GetDlgItem(top, 11), b);
    // The call returns the former value, here the old id.
    EXPECT_EQ(SetWindowLongA(b, GWL_ID, 20), 11);
    EXPECT_EQ(GetDlgItem(top, 11), nullptr);
    EXPECT_EQ(GetDlgItem(top, 20), b);
}

namespace {
WNDPROC g_super = nullptr;
// Doubles the former procedure's answer to WM_USER, so the expected result can only come about
// when both procedures have run.
LRESULT CALLBACK doubling_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 1) return 2 * CallWindowProcA(g_super, hwnd, WM_USER, 0, 0);
    return CallWindowProcA(g_super, hwnd, message, wparam, lparam);
}
} // namespace

TEST_F(WindowTree, SubclassingThroughTheProcedureToken) {
    HWND top = make(nullptr, 0, {0, 0, 10, 10}, 0);
    // A procedure does not fit in 32 bits: the answer is a token that goes back in.
    const LONG token = GetWindowLongA(top, GWL_WNDPROC);
    g_super = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(doubling_proc)));
    EXPECT_EQ(SendMessageA(top, WM_USER + 1, 0, 0), 2 * static_cast<LRESULT>(GetCurrentThreadId()));
    SetWindowLongA(top, GWL_WNDPROC, token);
    // Without the subclass, WM_USER + 1 falls through to DefWindowProcA, which answers 0 to
    // messages it does not know.
    EXPECT_EQ(SendMessageA(top, WM_USER + 1, 0, 0), 0); // recording_proc again
}

TEST_F(WindowTree, SendMessageAcrossThreadsRunsOnTheOwner) {
    HWND top = make(nullptr, 0, {0, 0, 10, 10}, 0);
    std::atomic<LRESULT> answer{0};
    std::thread other([&] { answer = SendMessageA(top, WM_USER, 0, 0); });
    // The owner delivers the sent message while it waits for its own messages.
    MSG msg;
    // The sender blocks until this thread has run the procedure, so joining before the answer is
    // there would hang. PeekMessageA delivers the sent message internally, whatever it returns; 0
    // can stand for "no answer yet" because a thread id is never 0.
    while (!answer) {
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(answer, static_cast<LRESULT>(GetCurrentThreadId()));
}

TEST_F(WindowTree, ParentPaintsBeforeChildrenAndSiblingsInCreationOrder) {
    // Made without WS_VISIBLE, so nothing is painted until ShowWindow, after the log was emptied.
    HWND top = make(nullptr, 0, {0, 0, 100, 100}, RGB(10, 10, 10), 0);
    HWND first = make(top, 1, {10, 10, 60, 60}, RGB(200, 0, 0));
    HWND second = make(top, 2, {40, 40, 90, 90}, RGB(0, 200, 0)); // overlaps the first
    g_events.clear();
    ShowWindow(top, SW_SHOW);
    pump();
    std::vector<Event> painting;
    for (auto& e : g_events)
        if (e.message == WM_PAINT || e.message == WM_ERASEBKGND) painting.push_back(e);
    EXPECT_EQ(painting, (std::vector<Event>{{top, WM_ERASEBKGND},
                                            {top, WM_PAINT},
                                            {first, WM_ERASEBKGND},
                                            {first, WM_PAINT},
                                            {second, WM_ERASEBKGND},
                                            {second, WM_PAINT}}));
    EXPECT_EQ(pixel(top, 5, 5), RGB(10, 10, 10));
    EXPECT_EQ(pixel(top, 20, 20), RGB(200, 0, 0));
    EXPECT_EQ(pixel(top, 50, 50), RGB(0, 200, 0)); // the later sibling lies on top
}

TEST_F(WindowTree, PaintIsClippedToTheUpdateRegion) {
    HWND top = make(nullptr, 0, {0, 0, 50, 50}, RGB(10, 10, 10));
    pump();
    // A new colour invalidates nothing by itself, so it shows only where the window is repainted
    // afterwards.
    SetWindowLongA(top, GWL_USERDATA, static_cast<LONG>(RGB(0, 0, 255)));
    // Right and bottom are exclusive: pixels 5 to 9 turn blue, while 4 and 10 keep the first
    // colour.
    RECT part{5, 5, 10, 10};
    InvalidateRect(top, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update.right, 10);
    g_events.clear();
    pump();
    EXPECT_EQ(g_events, (std::vector<Event>{{top, WM_PAINT}})); // no erase was asked for
    EXPECT_EQ(pixel(top, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(pixel(top, 9, 9), RGB(0, 0, 255));
    EXPECT_EQ(pixel(top, 10, 10), RGB(10, 10, 10));
    EXPECT_EQ(pixel(top, 4, 5), RGB(10, 10, 10));
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(WindowTree, RedrawWindowFlags) {
    HWND top = make(nullptr, 0, {0, 0, 50, 50}, RGB(10, 10, 10));
    HWND child = make(top, 1, {0, 0, 10, 10}, RGB(20, 20, 20));
    pump();
    // The first case erases and paints the child along with its parent; the second leaves out the
    // child and the erase; the third lacks RDW_UPDATENOW, so nothing is painted inside the call.
    struct Case {
        UINT flags;
        std::vector<Event> painted_at_once;
    } cases[] = {
        {RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW,
         {{top, WM_ERASEBKGND}, {top, WM_PAINT}, {child, WM_ERASEBKGND}, {child, WM_PAINT}}},
        {RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN, {{top, WM_PAINT}}},
        {RDW_INVALIDATE, {}},
    };
    for (const Case& c : cases) {
        g_events.clear();
        RedrawWindow(top, nullptr, nullptr, c.flags);
        std::vector<Event> painted = g_events;
        EXPECT_EQ(painted, c.painted_at_once) << c.flags;
        // Paints what a case left pending, so it cannot turn up in the next case's log.
        pump();
    }
}

TEST_F(WindowTree, WindowTimerPostsTimerMessagesUntilKilled) {
    HWND top = make(nullptr, 0, {0, 0, 10, 10}, 0);
    EXPECT_NE(SetTimer(top, 7, 10, nullptr), 0u);
    MSG msg;
    int ticks = 0;
    while (ticks < 2 && GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER) {
            EXPECT_EQ(msg.hwnd, top);
            EXPECT_EQ(msg.wParam, 7u);
            ++ticks;
        }
        // The window is visible and not yet painted, so WM_PAINT arrives here as well and must be
        // dispatched, or it would keep coming back.
        DispatchMessageA(&msg);
    }
    EXPECT_TRUE(KillTimer(top, 7));
    DestroyWindow(top);
    EXPECT_FALSE(SetTimer(top, 7, 10, nullptr)); // no window, no timer
}
