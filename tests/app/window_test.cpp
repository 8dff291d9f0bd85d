// The main update window in this process, on the headless display: its texts in both
// languages, bars and banner, the timer's display rules, the start of the run on the first
// tick and the end of a real run with and without "/startup", and a picture of it mid-run.
#include "app/command_switches.h"
#include "catalog/message_catalog.h"
#include "tests/app/stand_in_scanner.h"
#include "tests/app/watched_window.h"
#include "tests/support/locator_service.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_addresses.h"
#include "tests/support/window_picture.h"
#include "update/locator.h"
#include "update/progress.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tlg::test {
namespace {

using namespace std::chrono_literals;

void ResetProgress() {
    g_UpdateProgress.strStatus.Set("");
    g_UpdateProgress.strTransfer.Set("");
    g_UpdateProgress.iManifestSize = 0;
    g_UpdateProgress.iManifestPos = 0;
    g_UpdateProgress.bFinished = 0;
    g_UpdateProgress.bErrorShown = 0;
    g_UpdateProgress.bStarted = 0;
    g_UpdateProgress.bClosing = 0;
}

PBRANGE RangeOf(HWND bar) {
    PBRANGE range{-1, -1};
    ::SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    return range;
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
        ::setenv("XDG_CONFIG_HOME", (scratch_.root() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (scratch_.root() / "machine").c_str(), 1);
        // A run at start-up does not wait for a network that the test's namespace never has.
        ::setenv("TLG_NETWORK_WAIT_MS", "0", 1);
        ResetProgress();
        g_bStartup = 0;
        g_iLang = 1;
        plat::ui::clear_message_box_calls();
    }
    void TearDown() override {
        SetLocatorSettings(DefaultLocatorSettings());
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
        ::unsetenv("TLG_NETWORK_WAIT_MS");
    }

    ScratchFolder scratch_; // the current directory, where the stand-in scanner lies
};

// The window as it comes up: catalog texts over the template's, both bars at 0..100, the
// program icon, the banner stretched to the dialog's width less 10 pixels.
TEST_F(MainWindowTest, ShowsTheCatalogTextsInEitherLanguage) {
    for (const int language : {0, 1}) {
        g_iLang = language;
        // The run counts as started: this window shows and polls, no worker is made.
        g_UpdateProgress.bStarted = 1;
        WatchedWindow window;
        window.afterInit = [&](WatchedWindow& w) {
            EXPECT_EQ(w.text(w.m_hWnd), GetText(1)) << language;
            EXPECT_EQ(w.text(IDC_PROGRESS_GROUP), GetText(4)) << language;
            EXPECT_EQ(w.text(IDC_STATUS), GetText(3)) << language;
            EXPECT_EQ(w.text(IDC_OVERALL_LABEL), GetText(15)) << language;
            EXPECT_EQ(w.text(IDC_STOP), GetText(2)) << language;
            for (const int bar : {IDC_PROGRESS_FILE, IDC_PROGRESS_OVERALL}) {
                EXPECT_EQ(RangeOf(w.item(bar)).iLow, 0);
                EXPECT_EQ(RangeOf(w.item(bar)).iHigh, 100);
            }
            EXPECT_EQ(w.GetDlgItem(IDC_PROGRESS_FILE), &w.m_progressFile);
            EXPECT_EQ(w.GetDlgItem(IDC_PROGRESS_OVERALL), &w.m_progressOverall);
        };
        window.afterTick = [&](WatchedWindow& w, int) {
            ASSERT_NE(w.m_hIcon, nullptr);
            const plat::user::Window* top = plat::user::find_window(w.m_hWnd);
            EXPECT_EQ(top->icon_big, static_cast<void*>(w.m_hIcon));
            EXPECT_EQ(top->icon_small, static_cast<void*>(w.m_hIcon));
            EXPECT_EQ(HICON(w.SendMessage(WM_QUERYDRAGICON)), w.m_hIcon);
            RECT client{}, banner{};
            ::GetClientRect(w.m_hWnd, &client);
            ::GetClientRect(w.item(IDC_BANNER), &banner);
            EXPECT_EQ(client.right, 640);
            EXPECT_EQ(banner.right, client.right - 10);
            EXPECT_EQ(banner.bottom, 73);
            EXPECT_EQ(w.GetDlgItem(IDC_BANNER), &w.m_frames[7]);
            EXPECT_EQ(w.GetDlgItem(IDC_PROGRESS_GROUP), &w.m_frames[0]);
            w.EndDialog(IDOK);
        };
        EXPECT_EQ(window.DoModal(), IDOK);
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

// Each tick shows the status and reads "received:total" around the first ":"; a text of 20
// characters or more, a total of 0 and a missing manifest size leave their bar as it was.
TEST_F(MainWindowTest, EachTickShowsWhatTheRunPublished) {
    struct Case {
        const char* transfer;
        int manifestPos, manifestSize;
        int file, overall; // the bars after the tick
    };
    const Case cases[] = {
        {"150:300", 0, 0, 50, 0},
        {"0:0", 0, 0, 50, 0},
        {":300", 0, 0, 50, 0},
        {"300", 0, 0, 50, 0},
        {"000000030:000000100", 0, 0, 30, 0},  // 19 characters
        {"0000000060:000000100", 0, 0, 30, 0}, // 20 characters
        {" 7:+14xyz", 512, 2048, 50, 25},
    };
    const auto publish = [&](std::size_t i) {
        g_UpdateProgress.strTransfer.Set(cases[i].transfer);
        g_UpdateProgress.strStatus.Set("status " + std::to_string(i));
        g_UpdateProgress.iManifestPos = cases[i].manifestPos;
        g_UpdateProgress.iManifestSize = cases[i].manifestSize;
    };
    g_UpdateProgress.bStarted = 1;
    publish(0);
    WatchedWindow window;
    window.afterTick = [&](WatchedWindow& w, int tick) {
        const std::size_t shown = static_cast<std::size_t>(tick - 1);
        EXPECT_EQ(w.text(IDC_STATUS), "status " + std::to_string(shown));
        EXPECT_EQ(w.m_progressFile.GetPos(), cases[shown].file) << cases[shown].transfer;
        EXPECT_EQ(w.m_progressOverall.GetPos(), cases[shown].overall) << cases[shown].transfer;
        if (shown + 1 < std::size(cases))
            publish(shown + 1);
        else
            w.EndDialog(IDOK);
    };
    EXPECT_EQ(window.DoModal(), IDOK);
}

// A whole run behind the window, one that finds no update: the first tick starts it and
// shows nothing, the second shows the progress, and the tick that sees the run finished
// starts the scanner with "/noupdate" (not after a "/startup" run) and ends the window.
TEST_F(MainWindowTest, StartsTheRunOnTheFirstTickAndEndsWithIt) {
    PlaceStandInScanner(scratch_.work());
    for (const int startup : {0, 1}) {
        ResetProgress();
        g_bStartup = startup;
        std::filesystem::remove("scanner-arguments.txt");
        const tlg::test::LocatorService locator(tlg::test::kWindowLocatorAddress,
                                                "http://127.0.0.1/dl/;");
        SetLocatorSettings({tlg::test::kWindowLocatorAddress, locator.Port(), 5000});
        g_UpdateProgress.strStatus.Set("published");
        g_UpdateProgress.strTransfer.Set("1:2");

        WatchedWindow window;
        window.afterTick = [&](WatchedWindow& w, int tick) {
            if (tick == 1) {
                EXPECT_EQ(g_UpdateProgress.bStarted.load(), 1);
                EXPECT_EQ(w.text(IDC_STATUS), GetText(3));
                EXPECT_EQ(w.m_progressFile.GetPos(), 0);
            } else if (tick == 2) {
                // What was published, unless the run has said since that it looks for the server.
                const std::string status = w.text(IDC_STATUS);
                EXPECT_TRUE(status == "published" || status == GetText(50)) << status;
                EXPECT_EQ(w.m_progressFile.GetPos(), 50);
            }
        };
        EXPECT_EQ(window.DoModal(), IDOK) << startup;
        EXPECT_EQ(g_UpdateProgress.bFinished.load(), 1);
        EXPECT_EQ(g_UpdateProgress.bClosing.load(), startup ? 0 : 1);
        if (startup)
            EXPECT_EQ(ScannerArguments(scratch_.work(), 300ms), std::nullopt);
        else
            EXPECT_EQ(ScannerArguments(scratch_.work(), 5s), "/noupdate");
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

// Mid-run, in Polish, as the reader sees it (main_window.png in the build folder): statics on
// their light grey, the banner's white corner, the bars at 37 and 65 percent.
TEST_F(MainWindowTest, MidRunPicture) {
    g_iLang = 0;
    g_UpdateProgress.bStarted = 1;
    g_UpdateProgress.strStatus.Set(std::string(GetText(8)) + "tnmaster.dll");
    g_UpdateProgress.strTransfer.Set("37000:100000");
    g_UpdateProgress.iManifestPos = 1300;
    g_UpdateProgress.iManifestSize = 2000;
    WatchedWindow window;
    window.afterTick = [](WatchedWindow& w, int tick) {
        if (tick < 3) return; // the second tick's paint has been shown
        const tlg::test::RgbImage picture = tlg::test::PictureOfWindow(w.m_hWnd);
        EXPECT_TRUE(tlg::test::WritePng(TLG_MAIN_WINDOW_PNG, picture));
        EXPECT_EQ(w.m_progressFile.GetPos(), 37);
        EXPECT_EQ(w.m_progressOverall.GetPos(), 65);
        const auto at = [&](POINT p) {
            return picture.pixels[static_cast<std::size_t>(p.y) * picture.width + p.x];
        };
        RECT status{};
        ::GetWindowRect(w.item(IDC_STATUS), &status);
        POINT statusEnd{status.right - 2, status.top + 2};
        ::ScreenToClient(w.m_hWnd, &statusEnd);
        EXPECT_EQ(at(statusEnd), 0xF5F5F5u);
        POINT bannerCorner{0, 0};
        ::ClientToScreen(w.item(IDC_BANNER), &bannerCorner);
        ::ScreenToClient(w.m_hWnd, &bannerCorner);
        EXPECT_EQ(at(bannerCorner), 0xFFFFFFu);
        w.EndDialog(IDOK);
    };
    EXPECT_EQ(window.DoModal(), IDOK);
}

} // namespace
} // namespace tlg::test
