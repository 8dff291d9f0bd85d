// The demo's folders (scripts/demo-folders), made with the built tlg-manifest and a key it
// made: the release is one an updater pinning that key takes, the installation is behind it in
// every way the demo shows, and the next day's release changes only the signature database,
// with a small patch from the first release's content in its signed delta index.
#include "update/delta_index.h"
#include "update/hex_text.h"
#include "update/release_signature.h"
#include "update/sha256.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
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

constexpr const char* kDatabase = "signatures\\hashes.db";

// The folders are made once: the database alone is 31 MB.
class DemoFolders : public testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = std::make_unique<tlg::test::TempDir>();
        const std::string key = *work_ / "demo.pem";
        const FinishedRun made = RunToEnd({TLG_MANIFEST_TOOL, "--new-key", key, "--no-passphrase"});
        ASSERT_EQ(made.status, 0) << made.err;
        const auto publicKey = ReadHexBytes<32>(made.out.substr(0, made.out.find('\n')));
        ASSERT_TRUE(publicKey) << made.out;
        publicKey_ = *publicKey;
        const FinishedRun folders =
            RunToEnd({TLG_DEMO_FOLDERS, TLG_MANIFEST_TOOL, key, "2026121501", work_->Path()});
        ASSERT_EQ(folders.status, 0) << folders.err;
    }
    static void TearDownTestSuite() { work_.reset(); }

    // What the updater checks after the manifest: the signature by the pinned key, the
    // manifest's digest, the delta index's digest, and a signed digest for every entry.
    static std::optional<SignedRelease> CheckedRelease(const std::string& folder,
                                                       std::uint64_t serial) {
        const std::string manifest = ReadFile(folder + "/tlgrep.ini");
        std::optional<SignedRelease> release =
            ReadSignatureFile(ReadFile(folder + "/tlgrep.sig"), {publicKey_});
        EXPECT_TRUE(release) << folder;
        if (!release) return release;
        EXPECT_EQ(release->uSerial, serial);
        EXPECT_EQ(release->manifestDigest, Sha256(manifest.data(), manifest.size()));
        const std::string index = ReadFile(folder + "/tlgrep.dlt");
        EXPECT_EQ(release->indexDigest, Sha256(index.data(), index.size()));
        const std::map<std::string, std::string> released = ManifestOf(folder);
        for (const auto& [name, sizeAndSum] : released)
            EXPECT_TRUE(release->files.count(name)) << name;
        EXPECT_EQ(release->files.size(), released.size());
        return release;
    }

    static std::unique_ptr<tlg::test::TempDir> work_;
    static std::array<std::uint8_t, 32> publicKey_;
};

std::unique_ptr<tlg::test::TempDir> DemoFolders::work_;
std::array<std::uint8_t, 32> DemoFolders::publicKey_;

TEST_F(DemoFolders, SignedReleaseAndAnInstallationBehindIt) {
    const tlg::test::TempDir& work = *work_;
    ASSERT_TRUE(CheckedRelease(work / "release", 2026121501u));
    const std::map<std::string, std::string> released = ManifestOf(work / "release");
    EXPECT_GE(released.size(), 30u);
    EXPECT_TRUE(released.count("lang\\Wiadomo\x9C"
                               "ci.txt")); // a Windows-1250 name
    EXPECT_GT(std::stoll(released.at(kDatabase)), 30'000'000);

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

TEST_F(DemoFolders, NextDayChangesTheDatabaseByASmallPatch) {
    const tlg::test::TempDir& work = *work_;
    ASSERT_TRUE(CheckedRelease(work / "release-next", 2026121502u));
    const std::map<std::string, std::string> first = ManifestOf(work / "release");
    std::map<std::string, std::string> next = ManifestOf(work / "release-next");
    ASSERT_TRUE(next.count(kDatabase));
    EXPECT_NE(next.at(kDatabase), first.at(kDatabase));
    next[kDatabase] = first.at(kDatabase);
    EXPECT_EQ(next, first); // nothing else changed

    // The database lost lines and gained more, as a day's change does.
    const std::string before = ReadFile(work / "release/signatures/hashes.db");
    const std::string after = ReadFile(work / "release-next/signatures/hashes.db");
    EXPECT_GT(after.size(), before.size());
    EXPECT_NE(after.compare(0, before.size() / 2, before, 0, before.size() / 2), 0);

    // Its patch is from the first release's exact content, a small part of the file.
    const std::optional<DeltaIndex> index =
        ParseDeltaIndex(ReadFile(work / "release-next/tlgrep.dlt"));
    ASSERT_TRUE(index);
    const auto entry = index->files.find(kDatabase);
    ASSERT_NE(entry, index->files.end());
    EXPECT_EQ(entry->second.digest, Sha256(after.data(), after.size()));
    const auto patch = entry->second.patches.find(*Sha256(before.data(), before.size()));
    ASSERT_NE(patch, entry->second.patches.end());
    EXPECT_LT(patch->second.uSize * 10ull, after.size());
    EXPECT_EQ(ReadFile(work / "release-next/" + DeltaObjectPath(patch->second.digest)).size(),
              patch->second.uSize);
}

} // namespace
