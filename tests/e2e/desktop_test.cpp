// The shipped updater at home on an X desktop (Xvfb): on a high-density screen its windows
// show at twice their size, every pixel of the picture a square of four, and a message box
// of the run stands with its window (the pictures are left in the build folder); what was
// copied elsewhere pastes into the proxy dialog's fields.
#include "tests/e2e/updater_fixture.h"
#include "tests/e2e/x_window.h"
#include "tests/support/child_process.h"
#include "tests/support/png_file.h"
#include "tests/support/tinyproxy_server.h"
#include "tests/support/xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tlg::test {
namespace {

constexpr const char* kTitle = "TovoLiteGuard Update"; // catalog text 1, English
constexpr const char* kErrorCaption = "Error";         // catalog text 7
constexpr int kBaseWidth = 1024, kBaseHeight = 768, kBaseDpi = 96;

struct Rect {
    int x, y, width, height;
};

// The screen as it stands with the run's error box up over the main window.
struct ErrorScene {
    Screenshot shot;
    Rect window{};
    Rect box{};
};

RgbImage Crop(const Screenshot& shot, const Rect& r) {
    RgbImage image{r.width, r.height, {}};
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            image.pixels.push_back(shot.At(x, y));
    return image;
}

Rect Around(const Rect& a, const Rect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
            std::max(a.y + a.height, b.y + b.height) - y};
}

class DesktopTest : public UpdaterTest {
protected:
    // Runs the updater on a screen `scale` times the base size and density, with the web
    // server down: the run's error box comes up over the window at once.
    void ShowErrorScene(int scale, ErrorScene& scene) {
        XvfbServer xvfb(kBaseWidth * scale, kBaseHeight * scale, kBaseDpi * scale);
        if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is missing or did not start";
        if (!m_vendor) StartVendor().StopWebServer();
        WriteFile(m_install + "/TovoLiteGuard.cfg", "iLang=1\r\n");
        auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {},
                           {"DISPLAY=" + xvfb.Display(), "TLG_DISPLAY", "LANG=en_GB.UTF-8",
                            "GDK_SCALE", "QT_SCALE_FACTOR"});
        const XWindow window = WaitForWindow(xvfb.Display(), kTitle, kWindowTimeoutMs);
        const XWindow box = WaitForWindow(xvfb.Display(), kErrorCaption, kWindowTimeoutMs);
        ASSERT_FALSE(window.id.empty() || box.id.empty()) << Output();
        EXPECT_NE(XProperty(xvfb.Display(), box.id, "WM_TRANSIENT_FOR").find(HexId(window.id)),
                  std::string::npos);
        scene.window = {window.x, window.y, window.width, window.height};
        scene.box = {box.x, box.y, box.width, box.height};
        // Once painted, the scene stands still: two grabs a moment apart agree.
        Screenshot previous;
        for (int i = 0; i < kWindowTimeoutMs / 100; ++i) {
            ASSERT_TRUE(GrabScreen(xvfb.Display(), scene.shot));
            if (scene.shot.pixels == previous.pixels) break;
            previous = scene.shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(Xdotool(xvfb.Display(), {"windowfocus", "--sync", box.id}));
        ASSERT_TRUE(Xdotool(xvfb.Display(), {"key", "Return"}));
        ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();
    }
};

// At 192 dpi everything is twice as large, and the picture is the 96 dpi one with every
// pixel doubled in both directions: the skin stays exact.
TEST_F(DesktopTest, OnA192DpiScreenTheWindowsAreThe96DpiPictureScaledByTwo) {
    ErrorScene single, doubled;
    ShowErrorScene(1, single);
    if (IsSkipped() || HasFatalFailure()) return;
    ShowErrorScene(2, doubled);
    if (HasFatalFailure()) return;

    EXPECT_EQ(doubled.window.x, 2 * single.window.x);
    EXPECT_EQ(doubled.window.y, 2 * single.window.y);
    EXPECT_EQ(doubled.window.width, 2 * single.window.width);
    EXPECT_EQ(doubled.window.height, 2 * single.window.height);
    EXPECT_EQ(doubled.box.width, 2 * single.box.width);
    EXPECT_EQ(doubled.box.height, 2 * single.box.height);

    const Rect scene = Around(single.window, single.box);
    int differences = 0;
    for (int y = scene.y; y < scene.y + scene.height; ++y)
        for (int x = scene.x; x < scene.x + scene.width; ++x)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    differences += doubled.shot.At(2 * x + dx, 2 * y + dy) != single.shot.At(x, y);
    EXPECT_EQ(differences, 0);

    EXPECT_TRUE(WritePng(TLG_PICTURE_DIR "/error_box.png", Crop(single.shot, scene)));
    EXPECT_TRUE(WritePng(TLG_PICTURE_DIR "/main_window_2x.png",
                         Crop(doubled.shot, Around(doubled.window, doubled.box))));
}

// The clipboard of the display holding a text, as another program holds it: xclip serves it
// until it is stopped (by its pid).
class CopiedText {
public:
    CopiedText(const std::string& display, const std::string& folder, const std::string& text)
        : m_file(folder + "/copied.txt") {
        WriteFile(m_file, text);
        m_owner = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/xclip", "-display", display, "-selection", "clipboard", "-quiet", m_file});
        // Served once the clipboard reads back.
        for (int i = 0; i < kWindowTimeoutMs / 50; ++i) {
            if ((m_served = Xclip(display, {"-o", "-selection", "clipboard"}) == text)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool Served() const { return m_served; }

private:
    std::string m_file;
    std::unique_ptr<ChildProcess> m_owner;
    bool m_served = false;
};

// The first run's proxy dialog takes its address by Ctrl+V and its port by Shift+Insert.
TEST_F(UpdaterTest, TheProxyDialogPastesWhatWasCopied) {
    XvfbServer xvfb;
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is missing or did not start";
    TinyproxyServer proxy(kSpareAddress, "updater", "s3cret-pass");
    StartVendor();
    const std::string downloads = m_user.Folder("downloads");
    InstallUpdater(downloads);
    const std::string& display = xvfb.Display();
    auto chain = Start(downloads + "/tovoliteguardupdater.exe", downloads, {},
                       {"DISPLAY=" + display, "TLG_DISPLAY"});
    const XWindow question = WaitForWindow(display, "TovoLiteGuard - Witamy", kWindowTimeoutMs);
    ASSERT_FALSE(question.id.empty()) << Output();
    ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", question.id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the program takes the focus
    ASSERT_TRUE(Xdotool(display, {"key", "Return"}));            // Yes
    const XWindow dialog = WaitForWindow(display, "TovoLiteGuard", kWindowTimeoutMs);
    ASSERT_FALSE(dialog.id.empty()) << Output();
    ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", dialog.id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        const CopiedText address(display, m_user.Root(), kSpareAddress + std::string("\n"));
        ASSERT_TRUE(address.Served());
        ASSERT_TRUE(Xdotool(display, {"key", "ctrl+v", "Tab", "End", "BackSpace"}));
    }
    {
        const CopiedText port(display, m_user.Root(), std::to_string(proxy.Port()));
        ASSERT_TRUE(port.Served());
        ASSERT_TRUE(Xdotool(display, {"key", "shift+Insert", "Tab"}));
    }
    for (const std::vector<std::string>& keys :
         std::vector<std::vector<std::string>>{{"type", "--delay", "10", "updater"},
                                               {"key", "Tab"},
                                               {"type", "--delay", "10", "s3cret-pass"},
                                               {"key", "Return"}})
        ASSERT_TRUE(Xdotool(display, keys));
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();
    const std::string configuration = ReadFile(downloads + "/TovoLiteGuard/TovoLiteGuard.cfg");
    EXPECT_NE(configuration.find("ProxyAdres=" + std::string(kSpareAddress) + "\r\n"),
              std::string::npos)
        << configuration;
    EXPECT_NE(configuration.find("ProxyPort=" + std::to_string(proxy.Port()) + "\r\n"),
              std::string::npos)
        << configuration;
}

} // namespace
} // namespace tlg::test
