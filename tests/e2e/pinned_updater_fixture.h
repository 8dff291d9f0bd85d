// Tests of the pinned test build of the updater (tests/e2e/CMakeLists.txt): the scanner folder's
// updater trusts the test release keys, "current" and "next", and the vendor signs its releases
// with them through tlg-manifest, as a vendor does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/updater_fixture.h"

namespace tlg::test {

// Where the updater keeps the serial of the last release it took, and its expiry.
inline constexpr const char* kProductKey = "Software\\TovoNet\\TovoLiteGuard";
// What a run that refused a release shows, before any release was verified.
inline constexpr const char* kRefusedRelease =
    "[Error] Error updating TovoLiteGuard\nUpdate signatures have never been verified.";
// The exit status of a run that could not verify a current release.
inline constexpr int kUnverifiedStatus = 3;

class PinnedUpdaterTest : public UpdaterTest {
protected:
    // The scanner folder of UpdaterTest with the pinned updater in it.
    void SetUp() override;

    // The private key file of a test key pair: "current" or "next".
    static std::string TestKey(const std::string& name);
    // A key pair no updater pins, made into the user's folder.
    std::string StrangersKey();
    // Runs tlg-manifest with these arguments; fails the test unless it ends with 0.
    static void RunManifestTool(const std::vector<std::string>& arguments);
    // Signs the release folder with key under serial (tlgrep.ini and tlgrep.sig); terms are
    // tlg-manifest's options for the expiry, product and channel.
    void SignRelease(const std::string& key, std::uint64_t serial,
                     const std::vector<std::string>& terms = {"--valid-for", "1"});
    std::string SignatureFile() const { return m_release.Path() + "/tlgrep.sig"; }

    // A scanner folder as SetUp makes it again, with no scanner start and no output recorded.
    void ResetScannerFolder(const std::string& updater = PinnedUpdater());
    // The objects the vendor's web server was asked for since the last call, the manifest
    // before the signature file; waits for `expected` of them.
    std::vector<std::string> NewWebRequests(std::size_t expected);
    // Whether the user's registry holds value as the product's value name.
    ::testing::AssertionResult UserValueIs(const std::string& name, const std::string& value) const;

    std::size_t m_webRequestsSeen = 0;
};

} // namespace tlg::test
