// Tests of windows run on the headless display and read pixels from back buffers.
#pragma once

#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/window.h"
#include "win32/dialog.h"

#include <gtest/gtest.h>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
    }
    void TearDown() override {
        for (HWND top : plat::user::top_level_windows())
            if (GetWindowThreadProcessId(top, nullptr) == GetCurrentThreadId()) DestroyWindow(top);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    // Runs the thread's messages until none is left, painting included.
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // The colour of a pixel of a window's client area, read from its top-level back buffer.
    static COLORREF pixel(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        plat::user::Window* w = plat::user::find_window(hwnd);
        plat::user::Window* top = plat::user::top_level_of(*w);
        ScreenToClient(top->handle, &p);
        const auto surface = plat::user::back_buffer(*top);
        return plat::gdi::colorref_from_pixel(surface.row(p.y)[p.x] & 0xFFFFFF);
    }
};
