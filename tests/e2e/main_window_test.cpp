// The shipped updater's main window on a real X server (Xvfb) through SDL2, in Polish and in
// English: a screenshot in the middle of a run, checked pixel by pixel where the window's
// design fixes the colours, and the four ways to stop it (Escape, Enter, the close box, a click
// on Stop), each showing the stop message and ending the run with status 0 and the scanner
// not started.
#include "tests/e2e/updater_fixture.h"
#include "tests/e2e/x_window.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace tlg::test {
namespace {

using Rgb = std::uint32_t;
constexpr Rgb kDialogBackground = 0xCBD0DE; // (203, 208, 222)
constexpr Rgb kStaticBackground = 0xF5F5F5; // (245, 245, 245), the main window's static texts
constexpr Rgb kPanelFill = 0xF3F4F6;        // (243, 244, 246), inside the group box's panel
constexpr Rgb kBorderDark = 0x747474;       // (116, 116, 116)
constexpr Rgb kBorderLight = 0xFDFDFD;      // (253, 253, 253)
constexpr Rgb kCaptionFace = 0xE4E5E6;      // (228, 229, 230), captions of panel and button
constexpr Rgb kBlueOutline = 0x1B48C0;      // (27, 72, 192), the panel caption's outline
constexpr Rgb kButtonOutline = 0x3C3C3C;    // (60, 60, 60), the button caption's outline
constexpr Rgb kBarBackground = 0xFFF4F4;    // (255, 244, 244)
constexpr Rgb kBarStart = 0xE00000;         // (224, 0, 0), top-left of the filled part
constexpr Rgb kBarFrameDark = 0x201818;     // (32, 24, 24), right edge of the filled part

// Where template 102 puts things, in pixels of the client area (dialog units of 6 by 13 per 4
// by 8, truncated).
struct Box {
    int x, y, width, height;
};
constexpr Box kClient{0, 0, 640, 234};
constexpr Box kBanner{4, 4, 630, 73}; // 706 pixels wide in the template, cut to the client - 10
constexpr Box kGroup{4, 82, 631, 146};
constexpr Box kStatus{18, 117, 426, 14};
constexpr Box kLabel{19, 154, 426, 14};
constexpr Box kOverallBar{16, 170, 604, 11};
constexpr Box kStop{505, 195, 117, 24};

struct Language {
    const char* name;
    std::string configuration; // the scanner folder's configuration file
    const char* title;         // catalog text 1
    const char* stopCaption;   // catalog text 11
};

// The system says Polish in both; the configuration file decides the second.
const Language kPolish{"Polish", "bUpdate=1\r\n", "Aktualizacja TovoLiteGuard",
                       "Przerwanie pobierania"};
const Language kEnglish{"English", "iLang=1\r\n", "TovoLiteGuard Update", "Stop the download"};

// The window's pixels, client coordinates.
class WindowPicture {
public:
    WindowPicture(const Screenshot& shot, const XWindow& window) : m_shot(shot), m_window(window) {}
    Rgb At(int x, int y) const { return m_shot.At(m_window.x + x, m_window.y + y); }
    int Count(const Box& box, Rgb colour) const {
        int n = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // Pixels of the box that are not its background: where text put ink.
    int Ink(const Box& box, Rgb background) const {
        return box.width * box.height - Count(box, background);
    }
    // Width of a bar's filled part: up to its dark right edge, on the bar's middle row.
    int Filled(const Box& bar) const {
        for (int x = bar.width - 1; x >= 0; --x)
            if (At(bar.x + x, bar.y + bar.height / 2) == kBarFrameDark) return x + 1;
        return 0;
    }

private:
    const Screenshot& m_shot;
    XWindow m_window;
};

// A 24-bit BMP file as rows of 0x00RRGGBB, top-down.
bool ReadBmp(const std::string& path, Screenshot& picture) {
    const std::string bytes = ReadFile(path);
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned char>(bytes[at + 1]) << 8 |
               static_cast<unsigned char>(bytes[at + 2]) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || (u32(28) & 0xFFFF) != 24)
        return false;
    const std::uint32_t offset = u32(10);
    picture.width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));
    picture.height = height < 0 ? -height : height;
    const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    if (bytes.size() < offset + stride * picture.height) return false;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const int row = height > 0 ? picture.height - 1 - y : y;
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = offset + row * stride + x * 3;
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                static_cast<unsigned char>(bytes[at + 2]) << 16 |
                static_cast<unsigned char>(bytes[at + 1]) << 8 |
                static_cast<unsigned char>(bytes[at]);
        }
    }
    return true;
}

class MainWindowTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        if (IsSkipped()) return;
        m_xvfb = std::make_unique<XvfbServer>();
        if (!m_xvfb->Running()) GTEST_SKIP() << "Xvfb is missing or did not start";
        // A dozen files of which nginx sends half at once and the rest a second later (it paces
        // by whole seconds): the run lasts long enough to look at the window. They are large
        // files, which the run fetches one after the other (small ones it asks for together).
        for (int i = 0; i < 12; ++i)
            m_release.WriteFile("signatures/part" + std::to_string(i) + ".dat",
                                std::string(1200000, static_cast<char>('a' + i)));
        VendorSideSettings paced;
        paced.limitRate = 600000;
        StartVendor(paced);
        m_before = FolderFiles(m_install);
    }

    // Starts the installed updater on the display and waits for its main window.
    XWindow StartOnDisplay(const Language& language,
                           const std::vector<std::string>& arguments = {}) {
        WriteFile(m_install + "/TovoLiteGuard.cfg", language.configuration);
        m_chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, arguments,
                        {"DISPLAY=" + m_xvfb->Display(), "TLG_DISPLAY", "LANG=pl_PL.UTF-8"});
        m_window = WaitForWindow(m_xvfb->Display(), language.title, kWindowTimeoutMs);
        return m_window;
    }

    // A message box is its window's dialog for the window manager: transient for it, a
    // dialog, and no taskbar entry of its own.
    void ExpectOwnedBy(const XWindow& box, const XWindow& window) {
        const std::string& display = m_xvfb->Display();
        EXPECT_NE(XProperty(display, box.id, "WM_TRANSIENT_FOR").find(HexId(window.id)),
                  std::string::npos)
            << XProperty(display, box.id, "WM_TRANSIENT_FOR");
        EXPECT_NE(
            XProperty(display, box.id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
            std::string::npos);
        EXPECT_NE(XProperty(display, box.id, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"),
                  std::string::npos);
        ExpectWindowClass(box);
    }

    // Taskbars match every window of the program to its desktop entry by its class.
    void ExpectWindowClass(const XWindow& window) {
        EXPECT_EQ(XProperty(m_xvfb->Display(), window.id, "WM_CLASS"),
                  "WM_CLASS(STRING) = \"tovoliteguardupdater\", \"tovoliteguardupdater\"\n");
    }

    // A screenshot taken once the overall bar has begun to fill.
    bool ShotMidRun(const XWindow& window, Screenshot& shot) {
        for (int i = 0; i < kWindowTimeoutMs / 50; ++i) {
            if (GrabScreen(m_xvfb->Display(), shot) &&
                WindowPicture(shot, window).Filled(kOverallBar) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The stop message appears; its OK ends the run with status 0 and no scanner.
    void ExpectStopMessageEndsTheRun(const Language& language) {
        const XWindow message =
            WaitForWindow(m_xvfb->Display(), language.stopCaption, kWindowTimeoutMs);
        ASSERT_FALSE(message.id.empty()) << "no stop message";
        // The run halted before its message: while the message is up, long enough for a run
        // going on behind it to finish two more files (the server sends one in two seconds),
        // the server's log gains at most the transfer the stop cut.
        const std::size_t asked = m_vendor->WebServerRequests().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        EXPECT_LE(m_vendor->WebServerRequests().size(), asked + 1);
        ExpectOwnedBy(message, m_window);
        ASSERT_TRUE(Xdotool(m_xvfb->Display(), {"windowfocus", "--sync", message.id}));
        ASSERT_TRUE(Xdotool(m_xvfb->Display(), {"key", "Return"}));
        ASSERT_TRUE(m_chain->WaitAll(kChainTimeoutMs)) << Output();
        const std::vector<EndedProcess> copies = m_chain->EndedNamed(kWorkingCopyProcess);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].exitStatus, 0);
        EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty());
        ExpectNothingSwitched();
    }

    // A stopped run wrote and renamed nothing: every file is as it was, no file of the release
    // is in place; what it fetched waits in the record of kept files for the next run.
    void ExpectNothingSwitched() {
        const std::map<std::string, std::string> now = FolderFiles(m_install);
        for (const auto& [name, bytes] : m_before) {
            if (name == "TovoLiteGuard.cfg" || name == "tlgupd.exe") continue;
            EXPECT_EQ(now.count(name) ? now.at(name) : "(gone)", bytes) << name;
        }
        for (const auto& [name, bytes] : ReleaseFiles()) {
            if (m_before.count(name)) continue;
            EXPECT_FALSE(now.count(name)) << name << " was put in place";
        }
        EXPECT_TRUE(now.count("tlgstage.lst")) << "nothing fetched was kept";
    }

    // Checks a screenshot of the window against what its design fixes.
    void ExpectMainWindowLook(const Screenshot& shot, const XWindow& window) {
        const WindowPicture picture(shot, window);
        EXPECT_EQ(window.width, kClient.width);
        EXPECT_EQ(window.height, kClient.height);
        // Dialog background in the margins.
        EXPECT_EQ(picture.At(1, 120), kDialogBackground);
        EXPECT_EQ(picture.At(kClient.width - 2, 120), kDialogBackground);
        EXPECT_EQ(picture.At(320, kClient.height - 2), kDialogBackground);

        // The banner: picture columns 0 to 324, then 401 to 705 (the split column 400 stretched
        // behind them), rows 0 to 71; its bottom row is the stretched column's.
        Screenshot banner;
        ASSERT_TRUE(ReadBmp(std::string(TLG_SOURCE_DIR) + "/res/bitmaps/banner_139.bmp", banner));
        int banner_differences = 0;
        for (int y = 0; y < kBanner.height - 1; ++y)
            for (int x = 0; x < kBanner.width; ++x)
                banner_differences +=
                    picture.At(kBanner.x + x, kBanner.y + y) != banner.At(x <= 324 ? x : x + 76, y);
        EXPECT_EQ(banner_differences, 0);

        // The group box: an etched panel with a blue title band that carries its caption.
        const int gx = kGroup.x, gy = kGroup.y;
        EXPECT_EQ(picture.At(gx + 300, gy + 0), kBorderDark);
        EXPECT_EQ(picture.At(gx + 300, gy + 1), kBorderLight);
        EXPECT_EQ(picture.At(gx + 300, gy + 2), 0xA4BEDAu);  // band row 2
        EXPECT_EQ(picture.At(gx + 300, gy + 23), 0x2B54C6u); // band row 23
        EXPECT_EQ(picture.At(gx + 300, gy + 24), kPanelFill);
        EXPECT_EQ(picture.At(gx + 300, gy + 25), kBorderDark);
        EXPECT_EQ(picture.At(gx + 300, gy + 26), kBorderLight);
        EXPECT_EQ(picture.At(gx + 0, gy + 60), kBorderDark);
        EXPECT_EQ(picture.At(gx + kGroup.width - 1, gy + 60), kBorderDark);
        const Box caption{gx + 12, gy + 4, 200, 18};
        EXPECT_GT(picture.Count(caption, kCaptionFace), 20);
        EXPECT_GT(picture.Count(caption, kBlueOutline), 20);

        // The light status strip and the label above the overall bar, each with its text.
        EXPECT_EQ(picture.At(kStatus.x + kStatus.width - 2, kStatus.y + 1), kStaticBackground);
        EXPECT_GT(picture.Ink(kStatus, kStaticBackground), 20);
        EXPECT_EQ(picture.At(kLabel.x + kLabel.width - 2, kLabel.y + 1), kStaticBackground);
        EXPECT_GT(picture.Ink(kLabel, kStaticBackground), 20);

        // The overall bar: a red gradient from its top-left, on the bar's light background.
        EXPECT_EQ(picture.At(kOverallBar.x + 1, kOverallBar.y + 1), kBarStart);
        EXPECT_EQ(picture.At(kOverallBar.x + kOverallBar.width - 1, kOverallBar.y + 5),
                  kBarBackground);

        // The Stop button: bevel, shaded and see-through corners, graphite face, caption.
        const int bx = kStop.x, by = kStop.y;
        EXPECT_EQ(picture.At(bx + 5, by + 0), kBorderDark);
        EXPECT_EQ(picture.At(bx + 5, by + 1), kBorderLight);
        EXPECT_EQ(picture.At(bx + 0, by + 1), 0xCDCDCDu);
        EXPECT_EQ(picture.At(bx + 0, by + 0), picture.At(bx - 1, by));
        EXPECT_EQ(picture.At(bx + kStop.width - 1, by + kStop.height - 1),
                  picture.At(bx + kStop.width, by + kStop.height - 1));
        EXPECT_EQ(picture.At(bx + 3, by + 2), 0x9EA5AAu);  // face row 2: entry 0
        EXPECT_EQ(picture.At(bx + 3, by + 12), 0x4F535Fu); // face row 12: entry 8
        EXPECT_GT(picture.Count({bx + 2, by + 2, kStop.width - 4, kStop.height - 4}, kCaptionFace),
                  10);
        EXPECT_GT(
            picture.Count({bx + 2, by + 2, kStop.width - 4, kStop.height - 4}, kButtonOutline), 10);
    }

    std::unique_ptr<XvfbServer> m_xvfb;
    std::unique_ptr<ProcessChain> m_chain;
    XWindow m_window; // the main window
    std::map<std::string, std::string> m_before;
};

// Two screenshots a moment apart: the look, and the bars moving; Escape (Polish) and Enter
// (English) then stop the run.
TEST_F(MainWindowTest, MidRunLooksAsDesignedAndItsBarsMove) {
    for (const Language* language : {&kPolish, &kEnglish}) {
        SCOPED_TRACE(language->name);
        std::filesystem::remove(m_user.ScannerLog());
        const XWindow window = StartOnDisplay(*language);
        ASSERT_FALSE(window.id.empty()) << "no window titled " << language->title << "\n"
                                        << Output();
        ExpectWindowClass(window);
        Screenshot first, second;
        ASSERT_TRUE(ShotMidRun(window, first));
        ExpectMainWindowLook(first, window);
        // The overall bar moves on within a few seconds (a file takes about one).
        const int before = WindowPicture(first, window).Filled(kOverallBar);
        int after = before;
        for (int i = 0; i < 60 && after <= before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (GrabScreen(m_xvfb->Display(), second))
                after = WindowPicture(second, window).Filled(kOverallBar);
        }
        EXPECT_GT(after, before);

        ASSERT_TRUE(Xdotool(m_xvfb->Display(), {"windowfocus", "--sync", window.id}));
        ASSERT_TRUE(
            Xdotool(m_xvfb->Display(), {"key", language == &kPolish ? "Escape" : "Return"}));
        ExpectStopMessageEndsTheRun(*language);
    }
}

TEST_F(MainWindowTest, CloseBoxStopsTheRun) {
    const XWindow window = StartOnDisplay(kEnglish);
    ASSERT_FALSE(window.id.empty()) << Output();
    Screenshot running;
    ASSERT_TRUE(ShotMidRun(window, running));
    ASSERT_TRUE(RequestClose(m_xvfb->Display(), window.id));
    ExpectStopMessageEndsTheRun(kEnglish);
}

TEST_F(MainWindowTest, ClickOnStopStopsTheRun) {
    const XWindow window = StartOnDisplay(kPolish);
    ASSERT_FALSE(window.id.empty()) << Output();
    Screenshot running;
    ASSERT_TRUE(ShotMidRun(window, running));
    ASSERT_TRUE(Xdotool(m_xvfb->Display(),
                        {"mousemove", std::to_string(window.x + kStop.x + kStop.width / 2),
                         std::to_string(window.y + kStop.y + kStop.height / 2), "click", "1"}));
    ExpectStopMessageEndsTheRun(kPolish);
}

// Whether a window manager has framed the window (set its _NET_FRAME_EXTENTS), waiting for it.
bool WaitForFrame(const std::string& display, const std::string& window) {
    for (int i = 0; i < kWindowTimeoutMs / 50; ++i) {
        if (XProperty(display, window, "_NET_FRAME_EXTENTS").find('=') != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool WaitForWindowManager(const std::string& display) {
    for (int i = 0; i < kWindowTimeoutMs / 50; ++i) {
        if (XRootProperty(display, "_NET_SUPPORTING_WM_CHECK").find("window id #") !=
            std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A run of the system's start-up shows its window without asking for the focus: it tells the
// window manager so (a user time of 0, as the desktop's rules say), and under one that gives new
// windows the focus (openbox) the window the user works in keeps it. A run started by hand
// makes no such request. (Whether a window manager then gives the focus to a window that asks
// for nothing is its own policy, and timing-dependent: that side is not asserted.)
TEST_F(MainWindowTest, ARunAtStartUpLeavesTheFocusWhereItIs) {
    const std::string& display = m_xvfb->Display();
    const std::string managerLog = m_user.Root() + "/openbox.log";
    const std::string otherLog = m_user.Root() + "/xmessage.log";
    ChildProcess manager({"/usr/bin/env", "DISPLAY=" + display, "openbox", "--sm-disable"},
                         managerLog);
    // The window manager has taken over the display once it names its check window on the
    // root; the user's window comes after that, as on a desktop.
    ASSERT_TRUE(WaitForWindowManager(display)) << ReadFile(managerLog);
    ChildProcess other(
        {"/usr/bin/env", "DISPLAY=" + display, "xmessage", "-title", "Other work", "typing here"},
        otherLog);
    const XWindow work = WaitForWindow(display, "Other work", kWindowTimeoutMs);
    ASSERT_FALSE(work.id.empty()) << ReadFile(managerLog) << ReadFile(otherLog);
    ASSERT_TRUE(WaitForFrame(display, work.id)) << ReadFile(managerLog);

    struct Case {
        std::vector<std::string> arguments;
        bool atStartUp;
    };
    for (const Case& c : {Case{{"/startup"}, true}, Case{{}, false}}) {
        SCOPED_TRACE(c.atStartUp ? "at start-up" : "by hand");
        ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", work.id}));
        const XWindow window = StartOnDisplay(kEnglish, c.arguments);
        ASSERT_FALSE(window.id.empty()) << Output();
        const bool asksForNoFocus =
            XProperty(display, window.id, "_NET_WM_USER_TIME").find("= 0\n") != std::string::npos;
        EXPECT_EQ(asksForNoFocus, c.atStartUp)
            << XProperty(display, window.id, "_NET_WM_USER_TIME");
        if (c.atStartUp) {
            // Once the window has its frame, the window manager has taken it in and left the
            // focus where it was.
            ASSERT_TRUE(WaitForFrame(display, window.id));
            ASSERT_TRUE(Xdotool(display, {"sleep", "0.5"}));
            EXPECT_EQ(FocusedWindow(display), work.id);
        }
        // The rest of the run is not this test's: it ends here.
        m_chain->SignalAll(SIGKILL);
        ASSERT_TRUE(m_chain->WaitAll(kChainTimeoutMs)) << Output();
    }
}

} // namespace
} // namespace tlg::test
