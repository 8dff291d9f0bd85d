#include "tests/e2e/pinned_updater_fixture.h"

#include <filesystem>
#include <string>
#include <utility>

namespace tlg::test {

namespace {

constexpr int kManifestToolWaitMs = 60000;

} // namespace

void PinnedUpdaterTest::SetUp() {
    UpdaterTest::SetUp();
    if (IsSkipped()) return;
    InstallUpdater(m_install, "tovoliteguardupdater.exe", PinnedUpdater());
}

std::string PinnedUpdaterTest::TestKey(const std::string& name) {
    return std::string(TLG_TEST_RELEASE_KEYS) + "/" + name + ".pem";
}

std::string PinnedUpdaterTest::StrangersKey() {
    const std::string key = m_user.Folder("keys") + "/stranger.pem";
    if (!std::filesystem::exists(key)) RunManifestTool({"--new-key", key, "--no-passphrase"});
    return key;
}

void PinnedUpdaterTest::RunManifestTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {TLG_MANIFEST_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool(argv);
    int status = -1;
    ASSERT_TRUE(tool.Wait(kManifestToolWaitMs, &status));
    ASSERT_EQ(status, 0) << "tlg-manifest " << testing::PrintToString(arguments);
}

void PinnedUpdaterTest::SignRelease(const std::string& key, std::uint64_t serial,
                                    const std::vector<std::string>& terms) {
    std::vector<std::string> arguments = {
        "-o", m_release.Path() + "/tlgrep.ini", "--sign", key, "--serial", std::to_string(serial)};
    arguments.insert(arguments.end(), terms.begin(), terms.end());
    arguments.push_back(m_release.Path());
    RunManifestTool(arguments);
}

void PinnedUpdaterTest::ResetScannerFolder(const std::string& updater) {
    std::filesystem::remove_all(m_install);
    std::filesystem::remove(m_user.ScannerLog());
    std::filesystem::remove(m_user.Root() + "/output.log");
    MakeScannerFolder(m_install, m_user.ScannerLog());
    InstallUpdater(m_install, "tovoliteguardupdater.exe", updater);
}

std::vector<std::string> PinnedUpdaterTest::NewWebRequests(std::size_t expected) {
    const std::vector<std::string> all = m_vendor->WebServerRequests(m_webRequestsSeen + expected);
    std::vector<std::string> fresh(all.begin() + static_cast<long>(m_webRequestsSeen), all.end());
    m_webRequestsSeen = all.size();
    // The manifest and the signature file go out together: either may reach the server first.
    const std::string signature = "tlgrep.sig", manifest = "tlgrep.ini";
    if (fresh.size() >= 2 && fresh[0].ends_with(signature) && fresh[1].ends_with(manifest) &&
        fresh[0].substr(0, fresh[0].size() - signature.size()) ==
            fresh[1].substr(0, fresh[1].size() - manifest.size()))
        std::swap(fresh[0], fresh[1]);
    return fresh;
}

::testing::AssertionResult PinnedUpdaterTest::UserValueIs(const std::string& name,
                                                          const std::string& value) const {
    const std::string hive = m_user.UserHive();
    if (hive.find("\n1 " + name + " " + value + "\n") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the user's hive:\n" << hive;
}

} // namespace tlg::test
