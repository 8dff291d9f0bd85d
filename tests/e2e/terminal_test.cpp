// The shipped updater on a terminal without a display: the working copy shows its main window
// as a block of lines redrawn in place (the status text, the two bars, the transfer's size,
// rate and time left), in the language of the run and the terminal's encoding, on the
// terminal the user started the installed updater from. The block's last frame is the run's
// end, and the run's summary line follows it.
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/updater_fixture.h"
#include "tests/support/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tlg::test {
namespace {

// The rows of the block as it was drawn last, before the line at `at`: its five lines
// without the cursor's moves and erasures.
std::vector<std::string> LastFrame(const std::string& screen, size_t at) {
    std::vector<std::string> rows;
    size_t end = screen.rfind("\r\n", at);
    while (rows.size() < 5 && end != std::string::npos && end > 0) {
        const size_t start = screen.rfind("\r\n", end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 2;
        std::string row = std::regex_replace(screen.substr(from, end - from),
                                             std::regex("\r|\x1b\\[[0-9]*[AJK]"), "");
        rows.insert(rows.begin(), row);
        end = start;
    }
    return rows;
}

struct TerminalCase {
    const char* language;
    std::string configuration;
    std::string status;  // catalog text 8 and the file's name, as UTF-8
    std::string label;   // catalog text 15, as UTF-8
    std::string fetched; // the start of the record's line for a file fetched, as UTF-8
    std::string summary; // the start of the record's summary line, as UTF-8
    std::string ended;   // the block's last line, as UTF-8
};

TEST_F(UpdaterTest, RunShowsItsStatusAndBarsOnTheTerminalInItsLanguage) {
    m_release.WriteFile("signatures/large.dat", std::string(300000, 'l'));
    VendorSideSettings paced;
    paced.limitRate = 100000;
    StartVendor(paced);
    const TerminalCase cases[] = {
        {"English", "iLang=1\r\n", "Downloading signatures\\large.dat", "Update progress",
         "Fetched ", "Checked ", "Update ended: updated"},
        {"Polish", "bUpdate=1\r\n", "Pobieranie signatures\\large.dat",
         "Post\xC4\x99p aktualizacji", "Pobrano ",
         "Sprawdzono plik\xC3\xB3w: ", "Koniec aktualizacji: zaktualizowano"},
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
        // Each file's line scrolls up above the block. The block's last frame is the run's
        // end, both bars full, and the summary follows it, once, as the last line.
        const size_t fetched = screen.find("\x1b[J" + c.fetched);
        const size_t summary = screen.find("\r\n" + c.summary);
        ASSERT_NE(fetched, std::string::npos) << screen;
        ASSERT_NE(summary, std::string::npos) << screen;
        EXPECT_LT(fetched, summary);
        EXPECT_EQ(screen.find(c.summary, summary + 3), std::string::npos) << screen;
        EXPECT_EQ(screen.find("\r\n", summary + 2), screen.size() - 2) << screen;
        const std::vector<std::string> frame = LastFrame(screen, summary + 2);
        ASSERT_EQ(frame.size(), 5u) << screen;
        EXPECT_TRUE(frame[0].starts_with(c.status.substr(0, c.status.find(' ') + 1))) << frame[0];
        EXPECT_TRUE(frame[1].ends_with("] 100%")) << frame[1];
        EXPECT_EQ(frame[2], c.label);
        EXPECT_TRUE(frame[3].ends_with("] 100%")) << frame[3];
        EXPECT_EQ(frame[4], c.ended);
        EXPECT_TRUE(HoldsRelease(m_install));
        // On a terminal the installed updater waits for its working copy (and so collects
        // it): its status is the copy's.
        ASSERT_EQ(chain->EndedNamed(kUpdaterProcess).size(), 1u);
        EXPECT_EQ(chain->EndedNamed(kUpdaterProcess)[0].exitStatus, 0);
    }
    EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 2u);
}

// A run that fails shows its error, then the block's last frame with the bars where the run
// stopped and how it ended, then the summary.
TEST_F(UpdaterTest, AFailedRunsBlockEndsWhereItStoppedBeforeItsSummary) {
    StartVendor();
    m_release.WriteFile("tnmaster.dll", "engine 3"); // after the manifest was made: no try matches
    // Where the overall bar stands while that file's line is handled.
    const std::string manifest = ReadFile(m_release.Path() + "/tlgrep.ini");
    const size_t line = manifest.find("tnmaster.dll;");
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(line, 0u);
    char stood[8];
    std::snprintf(stood, sizeof stood, "] %3zu%%", line * 100 / manifest.size());
    WriteFile(m_install + "/TovoLiteGuard.cfg", "iLang=1\r\n");
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {},
                       {"TERM=xterm", "LANG=C.UTF-8"}, ProgramStart::Input::terminal);
    PseudoTerminal& terminal = *chain->Terminal();
    const std::string error = "Unable do connect the update server";
    ASSERT_TRUE(terminal.WaitFor(error, kChainTimeoutMs)) << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));
    terminal.Drain();
    const std::string& screen = terminal.Output();
    SCOPED_TRACE(screen);

    const size_t summary = screen.find("\r\nChecked ");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_LT(screen.find(error), summary);
    EXPECT_NE(screen.find(": error", summary), std::string::npos);
    EXPECT_EQ(screen.find("\r\n", summary + 2), screen.size() - 2);
    const std::vector<std::string> frame = LastFrame(screen, summary + 2);
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(frame[0], "Downloading tnmaster.dll");
    EXPECT_EQ(frame[2], "Update progress");
    EXPECT_TRUE(frame[3].ends_with(stood)) << frame[3] << " not at" << stood;
    EXPECT_EQ(frame[4], "Update ended: error");
}

// A terminal that cannot move its cursor gets plain lines, one for each status the window
// shows, among them the locator's wait (nothing answers it here: the run takes the fallback
// location after it), and as the run ends its bars, full, how it ended and its summary; no
// control sequence at all.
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
    // The run's record as plain lines too, its summary once, after the run's end.
    const std::string full = "[" + std::string(50, '#') + "] 100%\r\n";
    const size_t summary = screen.find(full + full + "Update ended: updated\r\nChecked ");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_EQ(screen.find("\r\nChecked ", summary + 2 * full.size() + 24), std::string::npos);
    EXPECT_TRUE(HoldsRelease(m_install));
}

} // namespace
} // namespace tlg::test
