// The start-up chain starts only what it wrote: a read-only installation folder holding the
// program, and a full disk holding a working copy an older version left behind, end with the
// reason on stderr and status 1, and nothing is started.
#include "tests/e2e/updater_fixture.h"

#include "tests/support/private_network.h"

#include <filesystem>
#include <sys/stat.h>

namespace tlg::test {
namespace {

namespace fs = std::filesystem;

// "Z:\tmp\x" for "/tmp/x": the Windows form the updater's registry values hold.
std::string WindowsPath(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The chain ended with the first process alone, status 1, and the report on stderr naming
// the file that could not be written; no scanner was started.
void ExpectNothingStarted(ProcessChain& chain, const std::string& output, const std::string& file) {
    ASSERT_EQ(chain.Ended().size(), 1u) << output;
    EXPECT_EQ(chain.Ended()[0].name, kUpdaterProcess);
    EXPECT_EQ(chain.Ended()[0].exitStatus, 1) << output;
    EXPECT_NE(output.find("[Error] Unable to write the updater as " + file + "."),
              std::string::npos)
        << output;
}

TEST_F(UpdaterTest, AReadOnlyInstallationFolderHoldingTheProgramStartsNothing) {
    StartVendor();
    // The registry names the folder the program runs from, and that folder cannot be written.
    m_user.SetMachineString("Software\\TovoNet\\TovoLiteGuard", "RootPath", WindowsPath(m_install));
    const std::map<std::string, std::string> before = FolderFiles(m_install);
    chmod(m_install.c_str(), 0555);

    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    ExpectNothingStarted(*chain, Output(), WindowsPath(m_install) + "\\tovoliteguardupdater.exe");
    EXPECT_EQ(FolderFiles(m_install), before);
    EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty());
}

TEST_F(UpdaterTest, AFullDiskWithAnOldWorkingCopyStartsNothing) {
    StartVendor();
    // The disk holds the folder, an old working copy and a few kilobytes: the write test's
    // scratch file fits, a new copy of the program does not.
    const std::string disk = m_user.Folder("disk");
    const long long program = static_cast<long long>(fs::file_size(ShippedUpdater()));
    ASSERT_EQ(MountSmallDisk(disk, 2 * program + 64 * 1024), "");
    MakeScannerFolder(disk, m_user.ScannerLog());
    WriteFile(disk + "/tlgupd.exe", ReadFile(ShippedUpdater()));
    chmod((disk + "/tlgupd.exe").c_str(), 0755);
    ASSERT_EQ(ResizeSmallDisk(disk, static_cast<long long>(fs::space(disk).capacity -
                                                           fs::space(disk).available) +
                                        32 * 1024),
              "");
    const std::map<std::string, std::string> before = FolderFiles(disk);

    auto chain = Start(disk + "/tovoliteguardupdater.exe", disk);
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();

    ExpectNothingStarted(*chain, Output(), WindowsPath(disk) + "\\tlgupd.exe");
    EXPECT_TRUE(chain->EndedNamed(kWorkingCopyProcess).empty()) << "the old copy was started";
    std::map<std::string, std::string> after = FolderFiles(disk);
    after.erase("TovoLiteGuard.cfg"); // rewritten whenever the language is read
    std::map<std::string, std::string> expected = before;
    expected.erase("TovoLiteGuard.cfg");
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(ReadScannerStarts(m_user.ScannerLog()).empty());
}

} // namespace
} // namespace tlg::test
