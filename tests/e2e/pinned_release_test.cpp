// The pinned updater against its vendor's signed releases: what it refuses leaves the folder as
// it was, starts the scanner on the old set and ends with the status of an unverified run and a
// line saying since when; what the vendor signs again, or signs with its next key after a
// rotation, is taken; a file planted before the key was pinned is replaced; and a locator's stop
// is obeyed only when the vendor signed it.
#include "tests/e2e/pinned_updater_fixture.h"
#include "tests/support/locator_service.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace tlg::test {
namespace {

constexpr int kLocatorPort = 2000;
constexpr const char* kLongAgo = "2020-01-01T00:00:00Z";

// Bytes that differ from one another, so that a changed byte changes the checksum.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0x7F);
    return bytes;
}

// The same bytes with bytes 0 and 1,024 swapped: they carry the same weight in the checksum,
// so the size and the checksum stay.
std::string SameChecksum(std::string bytes) {
    std::swap(bytes[0], bytes[1024]);
    return bytes;
}

class PinnedReleaseTest : public PinnedUpdaterTest {
protected:
    // The scanner was started once more, on the folder, as after every run.
    void ExpectScannerStartedOnce() {
        const std::vector<ScannerStart> starts = ReadScannerStarts(m_user.ScannerLog());
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].folder, std::filesystem::canonical(m_install).string());
        EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"/noupdate"});
    }
    // The manifest and the signature file, and nothing else, asked for at the release's path:
    // the locator's URL with the "/" the updater appends to it.
    static std::vector<std::string> ReleaseRequests() {
        return {kReleasePath + "tlgrep.ini", kReleasePath + "tlgrep.sig"};
    }
    inline static const std::string kReleasePath = std::string(kFallbackPath) + "/";
    // What a run into a fresh scanner folder asks for: the manifest, the signature file and
    // the three files the folder lacks or holds outdated. Each test waits for all of a run's
    // requests, so that none is counted with the next run's.
    static constexpr std::size_t kFreshFolderRequests = 5;
};

TEST_F(PinnedReleaseTest, AReleaseItMustNotTakeIsRefusedWithNothingTouched) {
    StartVendor();
    const std::uint64_t serialBeyondTheBound = 5 + TLG_MAX_SERIAL_STEP + 1;
    const struct {
        const char* what;
        std::function<void()> publish;
    } cases[] = {
        {"expired",
         [&] {
             SignRelease(TestKey("current"), 9, {"--expires", kLongAgo});
         }},
        {"another product's",
         [&] {
             SignRelease(TestKey("current"), 9,
                         {"--valid-for", "1", "--product", "TovoLiteGuardPro"});
         }},
        {"another channel's",
         [&] {
             SignRelease(TestKey("current"), 9, {"--valid-for", "1", "--channel", "beta"});
         }},
        {"a serial beyond the bound",
         [&] { SignRelease(TestKey("current"), serialBeyondTheBound); }},
        {"signed with a key it does not pin", [&] { SignRelease(StrangersKey(), 9); }},
        {"a serial that cannot be recorded",
         [&] {
             SignRelease(TestKey("current"), 9);
             // The registry writes the hive through this file and renames it: a folder in its
             // place fails every write, while the hive can still be read.
             std::filesystem::create_directories(m_user.UserHivePath() + ".tmp/in the way");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScannerFolder();
        std::filesystem::remove_all(m_user.UserHivePath() + ".tmp");
        // The last release it took, serial 5, has expired since.
        m_user.SetUserStrings(kProductKey,
                              {{"ReleaseSerial", "5"}, {"ReleaseVerifiedUntil", kLongAgo}});
        c.publish();
        const std::map<std::string, std::string> before = FolderFiles(m_install);

        auto chain = RunInstalled();
        EXPECT_EQ(WorkingCopyStatus(*chain), kUnverifiedStatus) << Output();
        EXPECT_NE(Output().find("[Error] Error updating TovoLiteGuard\nUpdate signatures have "
                                "not been verified since 2020-01-01 00:00 UTC."),
                  std::string::npos)
            << Output();
        EXPECT_TRUE(FolderAsBefore(before));
        ExpectScannerStartedOnce();
        EXPECT_EQ(NewWebRequests(2), ReleaseRequests()) << "no file of the release is fetched";
        EXPECT_TRUE(UserValueIs("ReleaseSerial", "5"));
    }
}

TEST_F(PinnedReleaseTest, AReleaseSignedAgainWithALaterExpiryIsTaken) {
    StartVendor();
    SignRelease(TestKey("current"), 7);
    auto first = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*first), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
    EXPECT_TRUE(UserValueIs("ReleaseSerial", "7"));
    EXPECT_EQ(NewWebRequests(kFreshFolderRequests).size(), kFreshFolderRequests);

    // The vendor's scheduled step: the same lists, a later expiry and the next serial.
    RunManifestTool(
        {"--resign", SignatureFile(), "--sign", TestKey("current"), "--valid-for", "3"});
    auto second = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*second), 0) << Output();
    EXPECT_EQ(NewWebRequests(2), ReleaseRequests()) << "the folder is current";
    EXPECT_TRUE(UserValueIs("ReleaseSerial", "8"));
    EXPECT_TRUE(HoldsRelease(m_install));
}

TEST_F(PinnedReleaseTest, AKeyIsRotatedThroughAReleaseThatShipsAnUpdaterPinningBoth) {
    // The field's updater pins the current key; the release signed with it ships the updater
    // that pins the next key too.
    ResetScannerFolder(CurrentKeyUpdater());
    m_release.WriteFile("tovoliteguardupdater.exe", ReadFile(PinnedUpdater()));
    StartVendor();
    SignRelease(TestKey("current"), 2);
    auto shipping = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*shipping), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install)) << "the new updater is in place";

    // The next release, signed with the next key alone: the shipped updater takes it.
    m_release.WriteFile("a.dll", "abd");
    SignRelease(TestKey("next"), 3);
    auto next = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*next), 0) << Output();
    EXPECT_EQ(ReadFile(m_install + "/a.dll"), "abd");
    EXPECT_TRUE(UserValueIs("ReleaseSerial", "3"));

    // An updater that missed the rotation refuses it and says so.
    ResetScannerFolder(CurrentKeyUpdater());
    const std::map<std::string, std::string> before = FolderFiles(m_install);
    auto missed = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*missed), kUnverifiedStatus) << Output();
    EXPECT_NE(Output().find("[Error] Error updating TovoLiteGuard\n"), std::string::npos)
        << Output();
    EXPECT_TRUE(FolderAsBefore(before));
}

TEST_F(PinnedReleaseTest, AFilePlantedBeforeTheKeyWasPinnedIsReplacedOnTheFirstSignedRun) {
    const std::string genuine = Pattern(4000, 6);
    m_release.WriteFile("b.dll", genuine);
    // Planted while the updater trusted the manifest alone: same size, same checksum.
    WriteFile(m_install + "/b.dll", SameChecksum(genuine));
    StartVendor();
    SignRelease(TestKey("current"), 3);

    auto first = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*first), 0) << Output();
    EXPECT_EQ(ReadFile(m_install + "/b.dll"), genuine);
    const std::vector<std::string> fetched = NewWebRequests(kFreshFolderRequests + 1);
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), kReleasePath + "b.dll"), fetched.end())
        << testing::PrintToString(fetched);

    auto second = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*second), 0) << Output();
    EXPECT_EQ(NewWebRequests(2), ReleaseRequests()) << "nothing is fetched again";
    EXPECT_TRUE(HoldsRelease(m_install));
}

TEST_F(PinnedReleaseTest, ALocatorsStopIsObeyedOnlyWhenTheVendorSignedIt) {
    VendorSideSettings noLocator;
    noLocator.locator = false;
    StartVendor(noLocator);
    SignRelease(TestKey("current"), 1);
    const std::string stopToken = m_user.Root() + "/stop.token";
    const auto token = [&](const std::string& key, const std::vector<std::string>& expiry) {
        std::vector<std::string> arguments = {"--stop-token", stopToken, "--sign", key};
        arguments.insert(arguments.end(), expiry.begin(), expiry.end());
        RunManifestTool(arguments);
        const std::string line = ReadFile(stopToken);
        return std::string(";").append(line, 0, line.find('\n'));
    };
    const struct {
        const char* what;
        std::function<std::string()> note; // what the answer carries after "http://127.0.0.1"
        bool stops;
    } cases[] = {
        {"signed",
         [&] {
             return token(TestKey("current"), {"--valid-for", "1"});
         },
         true},
        {"without a token", [] { return std::string(); }, false},
        {"signed with a key it does not pin",
         [&] {
             return token(StrangersKey(), {"--valid-for", "1"});
         },
         false},
        {"expired",
         [&] {
             return token(TestKey("current"), {"--expires", kLongAgo});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScannerFolder();
        const std::string answer = std::string("http://127.0.0.1").append(c.note());
        LocatorService locator(kVendorWebAddress, answer, kLocatorPort);
        const std::map<std::string, std::string> before = FolderFiles(m_install);

        auto chain = RunInstalled();
        EXPECT_EQ(WorkingCopyStatus(*chain), 0) << Output();
        EXPECT_EQ(Output().find("[Error]"), std::string::npos) << Output();
        ExpectScannerStartedOnce();
        if (c.stops) {
            EXPECT_TRUE(FolderAsBefore(before));
            EXPECT_EQ(NewWebRequests(0), std::vector<std::string>{}) << "nothing is asked for";
        } else {
            // Taken for no answer: the built-in folder, where the release is.
            EXPECT_TRUE(HoldsRelease(m_install));
            const std::vector<std::string> requests = NewWebRequests(kFreshFolderRequests);
            ASSERT_EQ(requests.size(), kFreshFolderRequests);
            EXPECT_EQ(requests[0], std::string(kFallbackPath) + "tlgrep.ini");
        }
    }
}

} // namespace
} // namespace tlg::test
