// The demo's folders (scripts/demo-folders), made with the built tlg-manifest and a key it
// made: the release is one an updater pinning that key takes, and the installation is behind
// it in every way the demo shows.
#include "update/hex_text.h"
#include "update/release_signature.h"
#include "update/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/finished_run.h"
#include "tests/support/temp_dir.h"

namespace {

using tlg::test::FinishedRun;
using tlg::test::RunToEnd;

using tlg::test::ReadFile;

// A folder's manifest as tlg-manifest prints it: "size;checksum" by name.
std::map<std::string, std::string> ManifestOf(const std::string& folder) {
    const FinishedRun run = RunToEnd({TLG_MANIFEST_TOOL, folder});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> entries;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t end = line.find(';');
        entries[line.substr(0, end)] = line.substr(end + 1);
    }
    return entries;
}

TEST(DemoFolders, SignedReleaseAndAnInstallationBehindIt) {
    const tlg::test::TempDir work;
    const std::string key = work / "demo.pem";
    const FinishedRun made = RunToEnd({TLG_MANIFEST_TOOL, "--new-key", key, "--no-passphrase"});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto publicKey = ReadHexBytes<32>(made.out.substr(0, made.out.find('\n')));
    ASSERT_TRUE(publicKey) << made.out;

    const FinishedRun folders =
        RunToEnd({TLG_DEMO_FOLDERS, TLG_MANIFEST_TOOL, key, "2026121501", work.Path()});
    ASSERT_EQ(folders.status, 0) << folders.err;

    // What the updater checks after the manifest: the signature by the pinned key, the
    // manifest's digest, and a signed digest for every entry.
    const std::string manifest = ReadFile(work / "release/tlgrep.ini");
    const std::optional<SignedRelease> release =
        ReadSignatureFile(ReadFile(work / "release/tlgrep.sig"), {*publicKey});
    ASSERT_TRUE(release);
    EXPECT_EQ(release->uSerial, 2026121501u);
    EXPECT_EQ(release->manifestDigest, Sha256(manifest.data(), manifest.size()));
    const std::map<std::string, std::string> released = ManifestOf(work / "release");
    EXPECT_GE(released.size(), 30u);
    for (const auto& [name, sizeAndSum] : released)
        EXPECT_TRUE(release->files.count(name)) << name;
    EXPECT_EQ(release->files.size(), released.size());
    EXPECT_TRUE(released.count("lang\\Wiadomo\x9C"
                               "ci.txt")); // a Windows-1250 name

    // The installation: the scanner and some files current, some outdated, some missing.
    const std::map<std::string, std::string> installed = ManifestOf(work / "TovoLiteGuard");
    int current = 0, outdated = 0, missing = 0;
    for (const auto& [name, sizeAndSum] : released) {
        const auto there = installed.find(name);
        if (there == installed.end())
            ++missing;
        else if (there->second == sizeAndSum)
            ++current;
        else
            ++outdated;
    }
    EXPECT_GT(current, 0);
    EXPECT_GT(outdated, 0);
    EXPECT_GT(missing, 0);
    EXPECT_EQ(installed.at("tovoliteguard.exe"), released.at("tovoliteguard.exe"));
    EXPECT_EQ(access((work / "TovoLiteGuard/tovoliteguard.exe").c_str(), X_OK), 0);
    EXPECT_TRUE(installed.count("TovoLiteGuard.cfg"));
}

} // namespace
