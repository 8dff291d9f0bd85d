// The shipped updater on a terminal without a display: the working copy shows its main window
// as a block of lines redrawn in place (the status text, the two bars, the transfer's size,
// rate and time left), in the language of the run and the terminal's encoding, on the
// terminal the user started the installed updater from.
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/updater_fixture.h"

#include <filesystem>
#include <regex>

namespace tlg::test {
namespace {

struct TerminalCase {
    const char* language;
    std::string configuration;
    std::string status;  // catalog text 8 and the file's name, as UTF-8
    std::string label;   // catalog text 15, as UTF-8
    std::string fetched; // the start of the record's line for a file fetched, as UTF-8
    std::string summary; // the start of the record's summary line, as UTF-8
};

TEST_F(UpdaterTest, RunShowsItsStatusAndBarsOnTheTerminalInItsLanguage) {
    m_release.WriteFile("signatures/large.dat", std::string(300000, 'l'));
    VendorSideSettings paced;
    paced.limitRate = 100000;
    StartVendor(paced);
    const TerminalCase cases[] = {
        {"English", "iLang=1\r\n", "Downloading signatures\\large.dat", "Update progress",
         "Fetched ", "Checked "},
        {"Polish", "bUpdate=1\r\n", "Pobieranie signatures\\large.dat",
         "Post\xC4\x99p aktualizacji", "Pobrano ", "Sprawdzono plik\xC3\xB3w: "},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.language);
        // Each run starts from the old folder, so each downloads the large file.
        std::filesystem::remove(m_install + "/signatures/large.dat");
        WriteFile(m_install + "/TovoLiteGuard.cfg", c.configuration);
        auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {},
                           {"TERM=xterm", "LANG=pl_PL.UTF-8"}, ProgramStart::Input::terminal);
        ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));
        // How each process of the chain ended, for a run that shows nothing.
        std::string ended;
        for (const EndedProcess& process : chain->Ended())
            ended += process.name + ": exit " + std::to_string(process.exitStatus) + ", signal " +
                     std::to_string(process.signal) + "\n";
        SCOPED_TRACE("ended:\n" + ended + "output:\n" + Output());
        PseudoTerminal& terminal = *chain->Terminal();
        terminal.Drain();
        const std::string& screen = terminal.Output();

        EXPECT_NE(screen.find(c.status), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.label), std::string::npos) << screen;
        // A bar with its percentage, the transfer line, and the block redrawn in place (the
        // cursor moved up over it).
        EXPECT_TRUE(std::regex_search(screen, std::regex(R"(\[#+-+\] +[0-9]+%)"))) << screen;
        EXPECT_TRUE(std::regex_search(screen, std::regex(R"(KiB of 293\.0 KiB, [0-9.]+ [KM]iB/s)")))
            << screen;
        EXPECT_TRUE(std::regex_search(screen, std::regex("\x1b\\[[0-9]+A"))) << screen;
        // The run's record scrolls up above the block, each line once, and the block is drawn
        // again below the summary.
        const size_t fetched = screen.find("\x1b[J" + c.fetched);
        const size_t summary = screen.find("\x1b[J" + c.summary);
        ASSERT_NE(fetched, std::string::npos) << screen;
        ASSERT_NE(summary, std::string::npos) << screen;
        EXPECT_EQ(screen.find(c.summary, summary + 4), std::string::npos) << screen;
        EXPECT_LT(fetched, summary);
        EXPECT_NE(screen.find(c.label, summary), std::string::npos) << screen;
        EXPECT_TRUE(HoldsRelease(m_install));
        // On a terminal the installed updater waits for its working copy (and so collects
        // it): its status is the copy's.
        ASSERT_EQ(chain->EndedNamed(kUpdaterProcess).size(), 1u);
        EXPECT_EQ(chain->EndedNamed(kUpdaterProcess)[0].exitStatus, 0);
    }
    EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 2u);
}

// A terminal that cannot move its cursor gets plain lines, one for each status the window
// shows, among them the locator's wait (nothing answers it here: the run takes the fallback
// location after it), and the bars as the window closes; no control sequence at all.
TEST_F(UpdaterTest, OnADumbTerminalTheRunIsPlainLinesWithTheLocatorsWait) {
    VendorSideSettings settings;
    settings.locator = false;
    StartVendor(settings);
    WriteFile(m_install + "/TovoLiteGuard.cfg", "iLang=1\r\n");
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {},
                       {"TERM=dumb", "LANG=pl_PL.UTF-8"}, ProgramStart::Input::terminal);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));
    PseudoTerminal& terminal = *chain->Terminal();
    terminal.Drain();
    const std::string& screen = terminal.Output();
    SCOPED_TRACE(screen);
    EXPECT_EQ(screen.find('\033'), std::string::npos);
    const size_t looking = screen.find("\r\nLooking for the update server...\r\n");
    const size_t downloading = screen.find("\r\nDownloading ");
    const size_t bars = screen.find("%\r\n");
    ASSERT_NE(looking, std::string::npos);
    ASSERT_NE(downloading, std::string::npos);
    ASSERT_NE(bars, std::string::npos);
    EXPECT_LT(looking, downloading);
    EXPECT_LT(screen.rfind("\r\nDownloading "), bars); // the bars once, as the window closed
    EXPECT_EQ(screen.find("Looking for the update server...", looking + 3), std::string::npos);
    // The run's record as plain lines too, its summary once.
    const size_t summary = screen.find("\r\nChecked ");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_EQ(screen.find("\r\nChecked ", summary + 2), std::string::npos);
    EXPECT_TRUE(HoldsRelease(m_install));
}

} // namespace
} // namespace tlg::test
