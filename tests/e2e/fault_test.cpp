// Faults at the shipped updater's level, seen as a user sees them: the vendor side down, the
// web server gone in the middle of a run, the working copy killed at random moments, a full
// disk. Whatever happens, every file of the scanner is its old self or its new self, whole;
// a run that showed an error ends with status 1; the next good run completes the folder.
#include "tests/e2e/updater_fixture.h"
#include "tests/support/private_network.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

namespace tlg::test {
namespace {

namespace fs = std::filesystem;

class FaultTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        if (IsSkipped()) return;
        m_before = FolderFiles(m_install);
    }

    // Every file of the release in the folder is as it was before the run, or as released;
    // no temporary file is left.
    ::testing::AssertionResult EveryFileOldOrNew() const {
        const std::map<std::string, std::string> now = FolderFiles(m_install);
        for (const auto& [name, bytes] : ReleaseFiles()) {
            const auto found = now.find(name);
            const auto old = m_before.find(name);
            if (found == now.end()) {
                if (old == m_before.end()) continue;
                return ::testing::AssertionFailure() << name << " has gone";
            }
            if (found->second != bytes && (old == m_before.end() || found->second != old->second))
                return ::testing::AssertionFailure()
                       << name << " is neither old nor new (" << found->second.size() << " bytes)";
        }
        return ::testing::AssertionSuccess();
    }

    static bool HasTemporaryFiles(const std::string& folder) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".TMP") return true;
        return false;
    }

    std::map<std::string, std::string> m_before;
};

// No locator answers (the updater waits its 10 seconds and takes the built-in URL) and no web
// server: the manifest cannot be fetched.
TEST_F(FaultTest, VendorSideDownShowsTheErrorAndChangesNothing) {
    VendorSideSettings down;
    down.locator = false;
    StartVendor(down).StopWebServer();
    auto chain = RunInstalled();

    EXPECT_EQ(WorkingCopyStatus(*chain), 1);
    EXPECT_NE(Output().find("[Error] Error updating TovoLiteGuard"), std::string::npos) << Output();
    EXPECT_TRUE(FolderAsBefore(m_before));
    // The scanner is started all the same, as after any end of a run.
    EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 1u);
}

TEST_F(FaultTest, WebServerStoppedMidRunLeavesWholeFilesAndTheNextRunCompletes) {
    // nginx paces by whole seconds: these files, asked for together, take about one, three and
    // four.
    const std::size_t sizes[] = {60000, 120000, 150000};
    for (int i = 0; i < 3; ++i)
        m_release.WriteFile("signatures/part" + std::to_string(i) + ".dat",
                            std::string(sizes[i], static_cast<char>('a' + i)));
    VendorSideSettings paced;
    paced.limitRate = 30000;
    VendorSide& vendor = StartVendor(paced);
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install);
    // The run's files wait beside their targets until the whole set has arrived: the server
    // stops once the first of them has been fetched and verified (the record of the files
    // kept names it).
    const auto part0Kept = [this] {
        std::istringstream record(ReadFile(m_install + "/tlgstage.lst"));
        for (std::string line; std::getline(record, line);)
            if (line.starts_with("V;") && line.ends_with("part0.dat")) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!part0Kept() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vendor.StopWebServer();
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    EXPECT_EQ(WorkingCopyStatus(*chain), 1);
    EXPECT_NE(Output().find("[Error] Unable do connect the update server"), std::string::npos)
        << Output();
    EXPECT_TRUE(EveryFileOldOrNew());
    EXPECT_FALSE(HoldsRelease(m_install));

    vendor.StartWebServer();
    auto next = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*next), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
}

TEST_F(FaultTest, WorkingCopyKilledAtRandomMomentsLeavesWholeFiles) {
    const auto AnyReleaseFileWritten = [this] {
        const std::map<std::string, std::string> now = FolderFiles(m_install);
        for (const auto& [name, bytes] : ReleaseFiles())
            if (!m_before.count(name) && now.count(name) && now.at(name) == bytes) return true;
        return false;
    };
    for (int i = 0; i < 40; ++i)
        m_release.WriteFile("data/file" + std::to_string(i) + ".dat",
                            std::string(40000 + 97 * i, static_cast<char>('A' + i % 26)));
    // nginx sends a second's worth of a response at once and paces only what is beyond it, so
    // the small files come as fast as the machine allows. The last file of the manifest is two
    // and a half seconds' worth: its transfer takes more than a second, and a kill drawn below
    // after the first file was written falls inside the run however fast the machine is.
    constexpr int kRate = 200000;
    m_release.WriteFile("data/slow.dat", std::string(kRate * 5 / 2, 's'));
    VendorSideSettings paced;
    paced.limitRate = kRate;
    StartVendor(paced);
    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int caughtMidway = 0;
    for (int round = 0; round < 8; ++round) {
        auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install);
        const pid_t copy = chain->WaitForRunning(kWorkingCopyProcess, 10000);
        ASSERT_NE(copy, 0);
        // Every other round kills at a random moment after the first file of the release was
        // written (inside the paced run, however long the start took); the others at any
        // moment from the working copy's start.
        if (round % 2 == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!AnyReleaseFileWritten() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random)));
        kill(copy, SIGKILL);
        ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs));
        ASSERT_TRUE(EveryFileOldOrNew()) << "after round " << round;
        const std::map<std::string, std::string> now = FolderFiles(m_install);
        int fresh = 0;
        for (const auto& [name, bytes] : ReleaseFiles())
            fresh += now.count(name) && now.at(name) == bytes;
        caughtMidway += fresh > 0 && fresh < static_cast<int>(ReleaseFiles().size());
        // The next round starts from the old folder again.
        for (const auto& [name, bytes] : ReleaseFiles())
            if (!m_before.count(name)) fs::remove(m_install + "/" + name);
        for (const auto& [name, bytes] : m_before)
            WriteFile(m_install + "/" + name, bytes);
    }
    EXPECT_GT(caughtMidway, 0) << "no kill fell inside a run";

    auto last = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*last), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_FALSE(HasTemporaryFiles(m_install));
}

// The installation folder on a disk too small for the release: files that do not fit are not
// written (never cut), the run goes on with the next entries and reports once, at its end. The
// set is not whole, so nothing of it switches; what did fit waits for the next run.
TEST_F(FaultTest, FullDiskCutsNoFileReportsOnceAndTheNextRunCompletes) {
    const std::string disk = m_user.Folder("disk");
    const long long programs = 2 * static_cast<long long>(fs::file_size(ShippedUpdater()));
    const long long room = 256 * 1024;
    ASSERT_EQ(MountSmallDisk(disk, programs + room), "");
    m_install = disk;
    MakeScannerFolder(m_install, m_user.ScannerLog());
    WriteFile(m_install + "/c.dat", "old c");
    m_before = FolderFiles(m_install);
    m_release.WriteFile("b.dat", std::string(160 * 1024, 'b'));
    m_release.WriteFile("c.dat", std::string(160 * 1024, 'c')); // no longer fits
    m_release.WriteFile("d.dat", std::string(160 * 1024, 'd')); // nor this
    m_release.WriteFile("e.txt", "small enough");
    StartVendor();

    auto chain = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*chain), 1) << Output();
    const std::string output = Output();
    const std::string report = "[Error] Error updating TovoLiteGuard";
    ASSERT_NE(output.find(report), std::string::npos) << output;
    EXPECT_EQ(output.find(report, output.find(report) + 1), std::string::npos) << output;
    // It names the first file that did not fit.
    EXPECT_NE(output.find(report + "\nc.dat cannot be written: the disk is full."),
              std::string::npos)
        << output;
    EXPECT_TRUE(EveryFileOldOrNew());
    EXPECT_EQ(ReadFile(m_install + "/c.dat"), "old c");
    EXPECT_FALSE(fs::exists(m_install + "/d.dat"));
    EXPECT_FALSE(fs::exists(m_install + "/e.txt"));

    // Room for a new working copy beside the old one until it replaces it: only a copy that
    // was written is started.
    const long long newCopy = static_cast<long long>(fs::file_size(ShippedUpdater()));
    ASSERT_EQ(ResizeSmallDisk(disk, programs + newCopy + 4 * room), "");
    auto next = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*next), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_FALSE(HasTemporaryFiles(m_install));
}

} // namespace
} // namespace tlg::test
