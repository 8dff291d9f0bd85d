// The shipped updater's chains of processes, started as a user starts them against the vendor
// side in the private network: from the installation folder (a working copy does the update and
// restarts the scanner), from a read-only folder (it installs itself where the registry says),
// a working copy started from elsewhere, the single-instance rule between processes, and the
// exit status a script sees.
#include "tests/e2e/process_status.h"
#include "tests/e2e/updater_fixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace tlg::test {
namespace {

using Arguments = std::vector<std::string>;

// "Z:\tmp\x" for "/tmp/x": the Windows form the updater's registry values hold.
std::string WindowsPath(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST_F(UpdaterTest, FromTheInstallationFolderAWorkingCopyUpdatesAndRestartsTheScanner) {
    StartVendor();
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install);
    const pid_t copy = chain->WaitForRunning(kWorkingCopyProcess, 10000);
    ASSERT_NE(copy, 0) << Output();
    EXPECT_EQ(ProcessArguments(copy), Arguments{"/nocopy"});
    EXPECT_EQ(ProcessFolder(copy), m_install);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    ASSERT_EQ(chain->EndedNamed(kUpdaterProcess).size(), 1u);
    EXPECT_EQ(chain->EndedNamed(kUpdaterProcess)[0].exitStatus, 0);
    ASSERT_EQ(chain->EndedNamed(kWorkingCopyProcess).size(), 1u);
    EXPECT_EQ(chain->EndedNamed(kWorkingCopyProcess)[0].exitStatus, 0);
    EXPECT_EQ(ReadFile(m_install + "/tlgupd.exe"), ReadFile(ShippedUpdater()));
    EXPECT_TRUE(HoldsRelease(m_install));
    const std::vector<ScannerStart> starts = ReadScannerStarts(m_user.ScannerLog());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, m_install);
    EXPECT_EQ(starts[0].arguments, Arguments{"/noupdate"});
    // A run nobody watches keeps its record on standard output: a line per file fetched and
    // one for the whole run.
    EXPECT_TRUE(std::regex_match(Output(),
                                 std::regex("(Fetched [^\n]+ from " + std::string(kVendorWebHost) +
                                            ": whole file\n){3}"
                                            "Checked 4 files, fetched 3 \\(20011 "
                                            "bytes\\) in [0-9]+\\.[0-9] s: updated\n")))
        << Output();
}

TEST_F(UpdaterTest, StartupSwitchInCapitalsUpdatesWithoutStartingTheScanner) {
    StartVendor();
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {"/STARTUP"});
    const pid_t copy = chain->WaitForRunning(kWorkingCopyProcess, 10000);
    ASSERT_NE(copy, 0) << Output();
    EXPECT_EQ(ProcessArguments(copy), (Arguments{"/nocopy", "/startup"}));
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty());
    ASSERT_EQ(chain->EndedNamed(kWorkingCopyProcess).size(), 1u);
    EXPECT_EQ(chain->EndedNamed(kWorkingCopyProcess)[0].exitStatus, 0);
}

TEST_F(UpdaterTest, WorkingCopyStartedFromAnotherFolderWorksInItsOwn) {
    StartVendor();
    InstallUpdater(m_install, "tlgupd.exe");
    const std::string elsewhere = m_user.Folder("elsewhere");
    auto chain = Start(m_install + "/tlgupd.exe", elsewhere, {"/nocopy"});
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_TRUE(FolderFiles(elsewhere).empty());
    const std::vector<ScannerStart> starts = ReadScannerStarts(m_user.ScannerLog());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, m_install);
}

TEST_F(UpdaterTest, FromAReadOnlyFolderItInstallsIntoTheRegistrysFolderAndRunsThere) {
    StartVendor();
    const std::string readOnly = m_user.Folder("medium");
    InstallUpdater(readOnly);
    WriteFile(readOnly + "/TovoLiteGuard.cfg", "iLang=1\r\n");
    chmod(readOnly.c_str(), 0555);
    const std::map<std::string, std::string> medium = FolderFiles(readOnly);
    WriteFile(m_install + "/tovoliteguardupdater.exe", "an older updater");
    m_user.SetMachineString("Software\\TovoNet\\TovoLiteGuard", "RootPath", WindowsPath(m_install));

    auto chain = Start(readOnly + "/tovoliteguardupdater.exe", readOnly);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    // The read-only start, the installed updater it started, and that one's working copy.
    const std::vector<EndedProcess> updaters = chain->EndedNamed(kUpdaterProcess);
    ASSERT_EQ(updaters.size(), 2u);
    EXPECT_EQ(updaters[0].exitStatus, 0);
    EXPECT_EQ(updaters[1].exitStatus, 0);
    ASSERT_EQ(chain->EndedNamed(kWorkingCopyProcess).size(), 1u);
    EXPECT_EQ(ReadFile(m_install + "/tovoliteguardupdater.exe"), ReadFile(ShippedUpdater()));
    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_EQ(FolderFiles(readOnly), medium);
    const std::vector<ScannerStart> starts = ReadScannerStarts(m_user.ScannerLog());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, m_install);
    EXPECT_EQ(starts[0].arguments, Arguments{"/noupdate"});
}

// While a working copy runs (its downloads paced to last a few seconds): the same file
// started again says so and ends at once; the installed updater is another file and runs.
class RunningCopyTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        if (IsSkipped()) return;
        m_release.WriteFile("signatures/large.dat", std::string(150000, 'l'));
        VendorSideSettings paced;
        paced.limitRate = 100000;
        StartVendor(paced);
        m_first = Start(m_install + "/tovoliteguardupdater.exe", m_install);
        m_copy = m_first->WaitForRunning(kWorkingCopyProcess, 10000);
        ASSERT_NE(m_copy, 0) << Output();
        // Its first download (the manifest's first name, kept until the whole set has come:
        // the record of kept files appears with it) shows that it holds its instance name: a
        // start before that may still win the name from it.
        const std::string kept = m_install + "/tlgstage.lst";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(kept) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(kept)) << Output();
        // The installed updater that started the copy must be gone too: while it lives, a
        // start of the same file is its second instance and ends at once.
        while (!HasEnded(m_first->FirstPid()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(HasEnded(m_first->FirstPid())) << Output();
    }

    // Whether the process has ended (one that waits to be collected counts as ended).
    static bool HasEnded(pid_t pid) {
        const auto status = ReadProcessStatus(pid);
        return !status || status->state == 'Z';
    }

    // The first chain ends with the folder updated and the scanner started once.
    void ExpectFirstRunCompletes() {
        ASSERT_TRUE(m_first->WaitAll(kChainTimeoutMs)) << Output();
        ASSERT_EQ(m_first->EndedNamed(kWorkingCopyProcess).size(), 1u);
        EXPECT_EQ(m_first->EndedNamed(kWorkingCopyProcess)[0].exitStatus, 0);
        EXPECT_TRUE(HoldsRelease(m_install));
        EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 1u);
    }

    std::unique_ptr<ProcessChain> m_first;
    pid_t m_copy = 0;
};

TEST_F(RunningCopyTest, SecondStartOfTheSameFileSaysSoAndEnds) {
    auto second = Start(m_install + "/tlgupd.exe", m_install, {"/nocopy"});
    ASSERT_TRUE(second->WaitAll(5000));
    ASSERT_EQ(second->Ended().size(), 1u);
    EXPECT_EQ(second->Ended()[0].exitStatus, 0);
    EXPECT_EQ(kill(m_copy, 0), 0) << "the first working copy ended before the second start";
    EXPECT_NE(Output().find("Another update of " + WindowsPath(m_install) + " is running.\n"),
              std::string::npos)
        << Output();
    ExpectFirstRunCompletes();
}

TEST_F(RunningCopyTest, InstalledUpdaterRunsBesideItsWorkingCopy) {
    auto installed = Start(m_install + "/tovoliteguardupdater.exe", m_install);
    ASSERT_TRUE(installed->WaitAll(10000));
    // It went past its own instance check and started a working copy, which found the
    // running one's name held, said so and ended (its end may be collected by the updater
    // itself, when it comes before the updater lets go of it).
    ASSERT_EQ(installed->EndedNamed(kUpdaterProcess).size(), 1u);
    EXPECT_EQ(installed->EndedNamed(kUpdaterProcess)[0].exitStatus, 0);
    EXPECT_NE(Output().find("Another update of " + WindowsPath(m_install) + " is running.\n"),
              std::string::npos)
        << Output();
    EXPECT_EQ(kill(m_copy, 0), 0) << "the first working copy ended before the installed start";
    ExpectFirstRunCompletes();
}

TEST_F(UpdaterTest, RunThatShowedAnErrorEndsWithStatusOneAndChangesNoScannerFile) {
    // The locator answers, the web server does not: the manifest cannot be fetched, and the
    // run shows catalog text 6.
    StartVendor().StopWebServer();
    std::map<std::string, std::string> before = FolderFiles(m_install);

    auto chain = RunInstalled();

    ASSERT_EQ(chain->EndedNamed(kWorkingCopyProcess).size(), 1u);
    EXPECT_EQ(chain->EndedNamed(kWorkingCopyProcess)[0].exitStatus, 1);
    EXPECT_EQ(chain->EndedNamed(kUpdaterProcess)[0].exitStatus, 0);
    EXPECT_NE(Output().find("Error updating TovoLiteGuard"), std::string::npos) << Output();
    std::map<std::string, std::string> after = FolderFiles(m_install);
    // The configuration file is rewritten by every run, and the working copy is new.
    for (auto* files : {&before, &after}) {
        files->erase("TovoLiteGuard.cfg");
        files->erase("tlgupd.exe");
    }
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace tlg::test
