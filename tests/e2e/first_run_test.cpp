// The first run in a writable folder that holds neither the engine library nor a configuration
// file: the updater makes the folder "TovoLiteGuard" below it, asks the proxy question there,
// writes the configuration file and a working copy into it, and the copy downloads the whole
// release (the scanner included) and starts the scanner. Asked with no terminal at all, the
// question and the proxy dialog take their defaults, so a script or a timer unit is never
// kept waiting.
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/updater_fixture.h"
#include "tests/e2e/x_window.h"
#include "tests/support/tinyproxy_server.h"
#include "tests/support/xvfb_server.h"

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

namespace tlg::test {
namespace {

class FirstRunTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        if (IsSkipped()) return;
        m_downloads = m_user.Folder("downloads");
        InstallUpdater(m_downloads);
        m_folder = m_downloads + "/TovoLiteGuard";
    }

    std::unique_ptr<ProcessChain> StartFirstRun(ProgramStart::Input input) {
        return Start(m_downloads + "/tovoliteguardupdater.exe", m_downloads, {}, {}, input);
    }

    // The folder set up, updated from the release, its scanner started there.
    void ExpectInstalled() {
        EXPECT_TRUE(HoldsRelease(m_folder));
        EXPECT_EQ(ReadFile(m_folder + "/tlgupd.exe"), ReadFile(ShippedUpdater()));
        const std::vector<ScannerStart> starts = ReadScannerStarts(m_user.ScannerLog());
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].folder, m_folder);
        EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"/noupdate"});
    }

    std::string Configuration() const { return ReadFile(m_folder + "/TovoLiteGuard.cfg"); }
    // Whether the configuration file holds this line (lines end with CR LF, the last with none).
    bool ConfigurationHas(const std::string& line) const {
        const std::string text = "\r\n" + Configuration() + "\r\n";
        return text.find("\r\n" + line + "\r\n") != std::string::npos;
    }

    std::string m_downloads;
    std::string m_folder;
};

TEST_F(FirstRunTest, WithoutATerminalTheQuestionAndTheDialogTakeTheirDefaults) {
    StartVendor();
    auto chain = StartFirstRun(ProgramStart::Input::none);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    ExpectInstalled();
    // The dialog's fields as shown are empty: no proxy.
    EXPECT_TRUE(ConfigurationHas("bUseProxy=0")) << Configuration();
    EXPECT_TRUE(ConfigurationHas("ProxyAdres=")) << Configuration();
    // The question was put where a log can show it.
    EXPECT_NE(Output().find("TovoLiteGuard - Witamy"), std::string::npos) << Output();
    ASSERT_EQ(chain->EndedNamed(kWorkingCopyProcess).size(), 1u);
    EXPECT_EQ(chain->EndedNamed(kWorkingCopyProcess)[0].exitStatus, 0);
    // Nothing but the new folder appeared beside the updater.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_downloads))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"TovoLiteGuard", "tovoliteguardupdater.exe"}));
}

// On a terminal the question is asked as y/n, and the proxy dialog field by field.
TEST_F(FirstRunTest, OnATerminalNoSetsUpTheFolderWithoutAProxy) {
    StartVendor();
    auto chain = StartFirstRun(ProgramStart::Input::terminal);
    PseudoTerminal& terminal = *chain->Terminal();
    ASSERT_TRUE(terminal.WaitFor("[TovoLiteGuard - Witamy]", 20000)) << terminal.Output();
    ASSERT_TRUE(terminal.WaitFor("[Y/n]", 5000)) << terminal.Output();
    terminal.Type("n\r");
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << terminal.Output();

    ExpectInstalled();
    EXPECT_TRUE(ConfigurationHas("bUseProxy=0")) << Configuration();
    EXPECT_EQ(terminal.Output().find("Adres"), std::string::npos) << "the dialog was asked";
}

TEST_F(FirstRunTest, OnATerminalYesAsksTheProxyAndTheRunGoesThroughIt) {
    TinyproxyServer proxy(kSpareAddress, "updater", "s3cret-pass");
    StartVendor();
    auto chain = StartFirstRun(ProgramStart::Input::terminal);
    PseudoTerminal& terminal = *chain->Terminal();
    ASSERT_TRUE(terminal.WaitFor("[Y/n]", 20000)) << terminal.Output();
    terminal.Type("y\r");
    // The fields in tab order, each by its label with its value.
    ASSERT_TRUE(terminal.WaitFor("Adres:", 10000)) << terminal.Output();
    terminal.Type(std::string(kSpareAddress) + "\r");
    ASSERT_TRUE(terminal.WaitFor("Port [0]:", 10000)) << terminal.Output();
    terminal.Type(std::to_string(proxy.Port()) + "\r");
    ASSERT_TRUE(terminal.WaitFor("U\xC5\xBCytkownik:", 10000)) << terminal.Output();
    terminal.Type("updater\r");
    ASSERT_TRUE(terminal.WaitFor("Has\xC5\x82o:", 10000)) << terminal.Output();
    terminal.Type("s3cret-pass\r");
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << terminal.Output();

    ExpectInstalled();
    for (const std::string& line :
         std::vector<std::string>{"bUseProxy=1", "ProxyAdres=" + std::string(kSpareAddress),
                                  "ProxyPort=" + std::to_string(proxy.Port()), "ProxyUser=updater",
                                  "ProxyPass=s3cret-pass"})
        EXPECT_TRUE(ConfigurationHas(line)) << line << "\n" << Configuration();
    // The password was typed without echo.
    EXPECT_EQ(terminal.Output().find("s3cret"), std::string::npos) << terminal.Output();
    // The downloads passed the proxy, which lets only its user with that password through.
    const std::string log = ReadFile(proxy.Log());
    for (const char* name : {"tlgrep.ini", "a.dll", "tnmaster.dll"})
        EXPECT_TRUE(std::regex_search(
            log, std::regex("Request \\(.*\\): GET " + m_vendor->DownloadUrl() + "/*" + name)))
            << name << "\n"
            << log;
}

TEST_F(FirstRunTest, OnATerminalYesThenEndOfInputCancelsAndRemovesTheFolder) {
    StartVendor();
    auto chain = StartFirstRun(ProgramStart::Input::terminal);
    PseudoTerminal& terminal = *chain->Terminal();
    ASSERT_TRUE(terminal.WaitFor("[Y/n]", 20000)) << terminal.Output();
    terminal.Type("y\r");
    ASSERT_TRUE(terminal.WaitFor("Adres:", 10000)) << terminal.Output();
    terminal.EndInput();
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << terminal.Output();

    ASSERT_EQ(chain->Ended().size(), 1u) << "only the first process ran";
    EXPECT_EQ(chain->Ended()[0].exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder));
    EXPECT_EQ(FolderFiles(m_downloads).size(), 1u);
    EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty());
}

// On a display the question is a message box and the proxy dialog a window, typed into as a
// user types (xdotool on Xvfb).
TEST_F(FirstRunTest, OnADisplayTheTypedProxyDialogIsStoredAndUsed) {
    XvfbServer xvfb;
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb is missing or did not start";
    TinyproxyServer proxy(kSpareAddress, "updater", "s3cret-pass");
    StartVendor();
    auto chain = Start(m_downloads + "/tovoliteguardupdater.exe", m_downloads, {},
                       {"DISPLAY=" + xvfb.Display(), "TLG_DISPLAY"});
    const std::string& display = xvfb.Display();
    const XWindow question = WaitForWindow(display, "TovoLiteGuard - Witamy", kWindowTimeoutMs);
    ASSERT_FALSE(question.id.empty()) << Output();
    ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", question.id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the program takes the focus
    ASSERT_TRUE(Xdotool(display, {"key", "Return"}));            // Yes, the default button

    const XWindow dialog = WaitForWindow(display, "TovoLiteGuard", kWindowTimeoutMs);
    ASSERT_FALSE(dialog.id.empty()) << Output();
    ASSERT_TRUE(Xdotool(display, {"windowfocus", "--sync", dialog.id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Tab order: address, port (showing 0), user, password; Enter is "Dalej >".
    for (const std::vector<std::string>& keys : std::vector<std::vector<std::string>>{
             {"type", "--delay", "10", kSpareAddress},
             {"key", "Tab", "End", "BackSpace"},
             {"type", "--delay", "10", std::to_string(proxy.Port())},
             {"key", "Tab"},
             {"type", "--delay", "10", "updater"},
             {"key", "Tab"},
             {"type", "--delay", "10", "s3cret-pass"},
             {"key", "Return"}})
        ASSERT_TRUE(Xdotool(display, keys));
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    ExpectInstalled();
    for (const std::string& line :
         std::vector<std::string>{"bUseProxy=1", "ProxyAdres=" + std::string(kSpareAddress),
                                  "ProxyPort=" + std::to_string(proxy.Port()), "ProxyUser=updater",
                                  "ProxyPass=s3cret-pass"})
        EXPECT_TRUE(ConfigurationHas(line)) << line << "\n" << Configuration();
    EXPECT_TRUE(std::regex_search(ReadFile(proxy.Log()),
                                  std::regex("GET " + m_vendor->DownloadUrl() + "/*tlgrep.ini")));
}

} // namespace
} // namespace tlg::test
