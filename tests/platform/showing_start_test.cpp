// The start-up hooks: each piece runs at its own moment, once, and the display announces both
// moments (its opening, and the first idle of the thread that shows the windows).
#include "showing_start.h"
#include "user/display/display.h"
#include "win32/user.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using plat::ShowingMoment;
using plat::ShowingStart;

int g_at_opening = 0;
int g_at_idle = 0;
int g_late = 0;

void count_opening() {
    ++g_at_opening;
}
void count_idle() {
    ++g_at_idle;
}
void count_late() {
    ++g_late;
}

} // namespace

TEST(ShowingStart, RunsEachPieceAtItsMomentOnce) {
    g_at_opening = g_at_idle = g_late = 0;
    ShowingStart hooks;
    hooks.at(ShowingMoment::opening_display, count_opening);
    hooks.at(ShowingMoment::first_idle, count_idle);

    hooks.announce(ShowingMoment::first_idle);
    EXPECT_EQ(g_at_opening, 0) << "a piece ran at another moment";
    EXPECT_EQ(g_at_idle, 1);

    hooks.announce(ShowingMoment::opening_display);
    hooks.announce(ShowingMoment::opening_display);
    hooks.announce(ShowingMoment::first_idle);
    EXPECT_EQ(g_at_opening, 1) << "a piece ran again when its moment came again";
    EXPECT_EQ(g_at_idle, 1);

    // A piece registered after its moment waits for the moment to be announced again.
    hooks.at(ShowingMoment::first_idle, count_late);
    EXPECT_EQ(g_late, 0);
    hooks.announce(ShowingMoment::first_idle);
    EXPECT_EQ(g_late, 1);
    EXPECT_EQ(g_at_idle, 1);
}

namespace {

void ignore_tick(HWND, UINT, UINT_PTR, DWORD) {}

} // namespace

TEST(ShowingStart, TheDisplayAnnouncesItsOpeningAndItsThreadsFirstIdle) {
    g_at_opening = g_at_idle = 0;
    setenv("TLG_DISPLAY", "headless", 1);
    ShowingStart::process().at(ShowingMoment::opening_display, count_opening);
    ShowingStart::process().at(ShowingMoment::first_idle, count_idle);

    plat::user::display();
    EXPECT_EQ(g_at_opening, 1);
    EXPECT_EQ(g_at_idle, 0) << "the first idle came before the thread waited";
    plat::user::display();
    EXPECT_EQ(g_at_opening, 1);

    // A thread timer gives the thread something to wait for: the first wait is its first idle.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ignore_tick);
    MSG msg;
    for (int wait = 0; wait < 2; ++wait) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(g_at_idle, 1);
    }
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_at_opening, 1);
}
