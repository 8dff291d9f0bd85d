/*
 * Gives each test a small release and a scanner folder, runs the updater against them and compares
 * the folder with the release afterwards. The release is written before StartVendor hands its
 * folder to the vendor side, and RunInstalled relies on the install folder SetUp made. Start gives
 * each chain the same log file below the user's root, which Output reads back. The checks work on
 * maps from file name to bytes, so a failure can name the file.
 */
#include "tests/e2e/updater_fixture.h"

#include <filesystem>

namespace tlg::test {

void UpdaterTest::SetUp() {
    VendorNetworkTest::SetUp();
    // GTEST_SKIP in the base class returns only from the base's SetUp, so without this check the
    // preparation would go on in a skipped test.
    if (IsSkipped()) return;
    m_release.WriteFile("tnmaster.dll", "engine 2");
    m_release.WriteFile("a.dll", "abc");
    m_release.WriteFile("signatures/main.dat", std::string(20000, 's'));
    m_release.WriteFile("tovoliteguard.exe", StandInScanner(m_user.ScannerLog()));

    m_install = m_user.Folder("install");
    MakeScannerFolder(m_install, m_user.ScannerLog());
}

VendorSide& UpdaterTest::StartVendor(VendorSideSettings settings) {
    settings.release = m_release.Path();
    // The fixture owns the vendor side; the reference returned holds until the next call replaces
    // it or the test ends.
    m_vendor = std::make_unique<VendorSide>(settings);
    return *m_vendor;
}

std::unique_ptr<ProcessChain> UpdaterTest::Start(const std::string& program,
                                                 const std::string& folder,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment,
                                                 ProgramStart::Input input) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.folder = folder;
    start.environment = m_user.Environment(environment);
    start.input = input;
    start.outputLog = m_user.Root() + "/output.log";
    return std::make_unique<ProcessChain>(start);
}

std::unique_ptr<ProcessChain> UpdaterTest::RunInstalled(const std::vector<std::string>& arguments) {
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, arguments);
    // EXPECT, not ASSERT, so that the caller still gets the chain after a timeout.
    EXPECT_TRUE(chain->WaitAll(kChainTimeoutMs)) << Output();
    return chain;
}

std::map<std::string, std::string> UpdaterTest::ReleaseFiles() const {
    std::map<std::string, std::string> files = FolderFiles(m_release.Path());
    files.erase("tlgrep.ini");
    files.erase("tlgrep.sig");
    return files;
}

::testing::AssertionResult UpdaterTest::HoldsRelease(const std::string& folder) const {
    const std::map<std::string, std::string> present = FolderFiles(folder);
    // Only the release's names are looked up: further files in the folder don't count, and the
    // first difference ends the search.
    for (const auto& [name, bytes] : ReleaseFiles()) {
        const auto found = present.find(name);
        if (found == present.end()) return ::testing::AssertionFailure() << name << " is missing";
        if (found->second != bytes)
            return ::testing::AssertionFailure() << name << " differs (" << found->second.size()
                                                 << " bytes, release " << bytes.size() << ")";
    }
    return ::testing::AssertionSuccess();
}

int UpdaterTest::WorkingCopyStatus(const ProcessChain& chain) {
    const std::vector<EndedProcess> copies = chain.EndedNamed(kWorkingCopyProcess);
    return copies.size() == 1 ? copies[0].exitStatus : -100;
}

::testing::AssertionResult
UpdaterTest::FolderAsBefore(const std::map<std::string, std::string>& before) const {
    std::map<std::string, std::string> now = FolderFiles(m_install);
    std::map<std::string, std::string> then = before;
    // Both maps lose these names, since a file may be there on one side only; erasing an absent
    // name does nothing.
    for (auto* files : {&now, &then}) {
        files->erase("TovoLiteGuard.cfg"); // every run writes it back
        files->erase("tlgupd.exe");
    }
    if (now == then) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const auto& [name, bytes] : now)
        if (!then.count(name) || then.at(name) != bytes) failure << name << " changed; ";
    // Names on both sides were compared above, so only the missing ones are left to report.
    for (const auto& [name, bytes] : then)
        if (!now.count(name)) failure << name << " has gone; ";
    return failure;
}

std::string UpdaterTest::Output() const {
    return ReadFile(m_user.Root() + "/output.log");
}

} // namespace tlg::test
