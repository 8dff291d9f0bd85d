// The same kind of dialog on a real X display (Xvfb), shown through SDL2: its pixels on the
// screen, its icon, typing with xdotool, a worker's message box shown by the window's thread,
// the window moved on the screen, Escape ending it.
#include "gdi/icon.h"
#include "showing_start.h"
#include "user/display/display.h"
#include "user/display/sdl_display.h"
#include "user/window.h"
#include "win32/dialog.h"

#include "tests/support/xvfb_server.h"
#include "win32/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kText = 201, kStop = 203;
constexpr COLORREF kDialogColor = RGB(203, 208, 222);
constexpr COLORREF kButtonColor = RGB(40, 160, 90);

const DLGITEMTEMPLATEDATA kItems[] = {
    {"EDIT", kText, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 8, 8, 100, 12, 0},
    {"BUTTON", kStop, "Stop", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 120, 8, 40, 14, 0},
};
const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 0,
                                 20,
                                 20,
                                 200,
                                 60,
                                 "On screen",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};

// Starts a program found on the PATH and returns without waiting for it; -1 means that it could
// not be started. The argument array points into the strings of args and does not own them.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Returns the raw wait status, which is 0 only when the program exited with code 0, and -1 when it
// did not start. It blocks the caller: when a step calls it, the window's thread handles no
// messages until the program ends.
int run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

// The X server and xdotool work in their own time, so a step is polled: it returns false until
// what it waits for has arrived.
struct Script {
    std::vector<std::function<bool(HWND)>> steps; // false: try the step again next tick
    size_t next = 0;
    HBRUSH dialog_brush = CreateSolidBrush(kDialogColor);
};
Script* g_script;

INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hwnd, 1, 50, nullptr);
        return TRUE;
    case WM_TIMER:
        // The index moves on only after a step returned true; otherwise the same step runs again
        // at the next tick, 50 ms later.
        if (g_script->next < g_script->steps.size() && g_script->steps[g_script->next](hwnd))
            ++g_script->next;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(hwnd, LOWORD(wparam));
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(g_script->dialog_brush);
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        HBRUSH brush = CreateSolidBrush(kButtonColor);
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

TEST(SdlDisplay, DialogOnScreenTakesTypingWorkersBoxesMovesAndEscape) {
    tlg::test::XvfbServer xvfb(640, 480);
    if (!xvfb.Running()) GTEST_SKIP() << "no Xvfb";
    // Must be set before the display is opened, since SDL takes the X server's address from it.
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    static int openings = 0;
    // The counter is static so that the hook, should it be kept after this test, does not refer to
    // a dead local.
    plat::ShowingStart::process().at(plat::ShowingMoment::opening_display, [] { ++openings; });
    auto sdl = plat::user::SdlDisplay::open();
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(openings, 1) << "the backend did not announce its opening";
    plat::user::set_display(std::move(sdl));

    Script script;
    g_script = &script;
    std::string window_id;
    // Failed tries, bounded in the steps that poll. With a tick every 50 ms, 40 tries take two
    // seconds or more. Only the typing check and the answer check set it back to zero; the other
    // steps count on from what was left.
    int attempts = 0;
    std::thread worker;
    std::atomic<int> worker_answer{0};
    script.steps = {
        [&](HWND d) {
            // The dialog's pixels reach the screen where the window stands.
            tlg::test::Screenshot shot;
            if (!tlg::test::GrabScreen(xvfb.Display(), shot)) return ++attempts > 40;
            const auto at_pixel = [&](int x, int y) {
                const std::uint32_t rgb = shot.At(x, y);
                // The screenshot has red in the highest of its three bytes, a COLORREF in the
                // lowest: 0xCBD0DE becomes RGB(203, 208, 222). Compared directly, red and blue
                // would be swapped.
                return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
            };
            RECT at;
            GetWindowRect(d, &at);
            RECT button;
            GetWindowRect(GetDlgItem(d, kStop), &button);
            // The window may not be painted yet. At the fortieth try the step goes on regardless,
            // so that the checks below report the wrong colour and the test does not hang.
            if (at_pixel(at.left + 2, at.top + 2) != kDialogColor && ++attempts < 40) return false;
            EXPECT_EQ(at_pixel(at.left + 2, at.top + 2), kDialogColor);
            EXPECT_EQ(at_pixel(at.right - 3, at.bottom - 3), kDialogColor);
            EXPECT_EQ(at_pixel(button.left + 3, button.top + 3), kButtonColor);
            EXPECT_EQ(run({"xdotool", "mousemove", std::to_string(at.left + 5),
                           std::to_string(at.top + 5)}),
                      0);
            // The next step types into whatever window has the focus; --sync makes xdotool wait
            // until this one has it.
            EXPECT_EQ(
                run({"sh", "-c",
                     "xdotool windowfocus --sync $(xdotool search --name 'On screen' | head -1)"}),
                0);
            // The window's icon reaches the window manager's property.
            HICON icon =
                plat::gdi::add_icon(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF});
            SendMessageA(d, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            // A pipeline's status is that of its last command, so run() gives 0 only if grep found
            // the icon's size.
            EXPECT_EQ(run({"sh", "-c",
                           "xprop -id $(xdotool search --name 'On screen' | head -1) _NET_WM_ICON "
                           "| grep -q 'Icon (2 x 2)'"}),
                      0);
            return true;
        },
        [&](HWND) {
            // The keys reach the dialog as events, which are handled after this step has returned;
            // that is why the text is checked in the next one.
            return run({"xdotool", "type", "--delay", "20", "proxy 8080"}) == 0;
        },
        [&](HWND d) {
            char text[32] = "";
            GetDlgItemTextA(d, kText, text, sizeof(text));
            if (std::string(text) != "proxy 8080" && ++attempts < 80) return false;
            EXPECT_STREQ(text, "proxy 8080");
            // A worker asks: the window's thread shows the box, the worker waits for it.
            worker = std::thread([&] {
                worker_answer = MessageBoxA(nullptr, "Continue?", "Worker box", MB_OKCANCEL);
            });
            attempts = 0;
            return true;
        },
        [&](HWND) {
            HWND box = nullptr;
            for (HWND top : plat::user::top_level_windows())
                if (plat::user::find_window(top)->text == "Worker box" && IsWindowVisible(top))
                    box = top;
            if (!box) return ++attempts > 100;
            // The box belongs to the window's thread, although the worker asked for it.
            EXPECT_EQ(GetWindowThreadProcessId(box, nullptr), GetCurrentThreadId());
            // Its own window on the screen, which takes Enter as its OK.
            if (run({"sh", "-c", "xdotool search --name 'Worker box' >/dev/null"}) != 0)
                return ++attempts > 100;
            EXPECT_EQ(run({"sh", "-c",
                           "xdotool windowfocus --sync $(xdotool search --name 'Worker box' | "
                           "head -1) && xdotool key Return"}),
                      0);
            return true;
        },
        [&](HWND) {
            // Zero means no answer yet, as the button ids start at 1.
            if (worker_answer == 0 && ++attempts < 200) return false;
            EXPECT_EQ(worker_answer.load(), IDOK);
            // Moved on the screen (as a window manager or the user would), the window's
            // rectangle follows.
            EXPECT_EQ(run({"sh", "-c",
                           "xdotool windowmove $(xdotool search --name 'On screen' | head -1) "
                           "150 100"}),
                      0);
            attempts = 0;
            return true;
        },
        [&](HWND d) {
            RECT at;
            GetWindowRect(d, &at);
            // The move comes back from the X server as an event, so the rectangle changes some
            // ticks later; when the tries run out, the checks below report where it stands.
            if ((at.left != 150 || at.top != 100) && ++attempts < 100) return false;
            EXPECT_EQ(at.left, 150);
            EXPECT_EQ(at.top, 100);
            return run({"sh", "-c",
                        "xdotool windowfocus --sync $(xdotool search --name 'On screen' | "
                        "head -1) && xdotool key Escape"}) == 0;
        },
        [&](HWND) { return ++attempts > 1000; }, // Escape ends the dialog before this ends
    };
    // The steps run inside this call, so the locals they capture by reference are still alive.
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, &kDialog, nullptr, dialog_proc, 0);
    EXPECT_EQ(result, IDCANCEL);
    // Joinable only if the step that starts the worker was reached. Destroying a thread that is
    // still joinable would end the whole process.
    if (worker.joinable()) worker.join();
    DeleteObject(script.dialog_brush);
    xvfb.Stop();
}

// A display that no server answers: no backend, and a line on standard error that says why
// the run goes on without windows.
TEST(SdlDisplay, ADisplayThatCannotBeOpenedIsReported) {
    struct stat socket_file {};
    if (stat("/tmp/.X11-unix/X987", &socket_file) == 0) GTEST_SKIP() << "display :987 exists";
    setenv("DISPLAY", ":987", 1);
    // With this variable set, SDL could open a Wayland desktop instead, and open() would not fail.
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::user::SdlDisplay::open(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No window: SDL cannot open the display"),
              std::string::npos);
}
