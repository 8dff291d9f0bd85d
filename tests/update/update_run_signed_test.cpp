// The update run with a release key pinned, against nginx: the vendor's own signing code
// (tools/manifest) publishes each release, and the run takes only what the signature file
// vouches for.
#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/test_addresses.h"
#include "tests/support/tinyproxy_server.h"
#include "tools/manifest/release_manifest.h"
#include "tools/manifest/release_signer.h"
#include "tools/manifest/signing_key.h"
#include "update/hex_text.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/release_trust.h"
#include "update/utc_time.h"
#include "update/verified_files.h"
#include "win32/wininet.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tlg::test {
namespace {

const std::string kErrorUpdating = "Error: Error updating TovoLiteGuard";
const std::string kNeverVerified = kErrorUpdating + "\nUpdate signatures have never been verified.";
const std::string kErrorConnecting = "Error: Unable do connect the update server";
const char* const kProductKey = "Software\\TovoNet\\TovoLiteGuard";

// Each call makes a fresh random pair, so two keys from here differ, which the stranger's
// signature in the refusal test relies on.
SigningKey NewKey() {
    std::string error;
    std::optional<SigningKey> key = SigningKey::Generate(error);
    EXPECT_TRUE(key) << error;
    return *key;
}

// The serial is kept as text under the product key. AcceptedReleaseSerial() gives it back as a
// number, so a test can set the starting point here and read the outcome there.
void SetAcceptedSerial(const char* serial) {
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "ReleaseSerial", serial);
}

// A release of this updater's product and channel under serial, current for a day.
ReleaseTerms Terms(std::uint64_t serial) {
    return {std::string(ReleaseProduct()), std::string(ReleaseChannel()), CurrentUtcTime() + 86400,
            serial, std::nullopt};
}

// Bytes that differ from one another, so that a changed byte changes the checksum.
std::string Pattern(std::size_t size, int seed) {
    // The i / 251 term matters for positions 1,024 apart: 7 * 1024 is 7168, a multiple of 128, so
    // without it bytes 0 and 1,024 would be equal after the mask. With seed 4 they are 52 and 7224
    // & 0x7F = 56, so swapping them really changes the text.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0x7F);
    return bytes;
}

class SignedUpdateRunTest : public UpdateRunTest {
protected:
    void SetUp() override {
        UpdateRunTest::SetUp();
        // The pinned keys outlive a test, so the previous ones are saved before they are replaced
        // and put back in TearDown.
        saved_keys_ = GetReleaseKeys();
        SetReleaseKeys({HexText(vendor_.PublicKey())});
    }
    void TearDown() override {
        SetReleaseKeys(saved_keys_);
        UpdateRunTest::TearDown();
    }

    // Publishes the files of the release folder as the vendor does: the manifest and the
    // signature file under serial, signed with key; the names in leftOut stay out of the
    // signed list.
    void Publish(const SigningKey& key, std::uint64_t serial,
                 const std::vector<std::string>& leftOut = {}) {
        Publish(key, Terms(serial), leftOut);
    }
    void Publish(const SigningKey& key, const ReleaseTerms& terms,
                 const std::vector<std::string>& leftOut = {}) {
        const ReleaseManifest listed = ListRelease(release_.string(), true);
        ASSERT_TRUE(listed.Ok()) << listed.strError;
        const std::string manifest = FormatManifest(listed.files);
        std::vector<ReleaseFile> signedFiles = listed.files;
        std::erase_if(signedFiles, [&](const ReleaseFile& file) {
            return std::find(leftOut.begin(), leftOut.end(), file.strName) != leftOut.end();
        });
        std::string signature, error;
        ASSERT_TRUE(SignRelease(signedFiles, manifest, terms, key, signature, error)) << error;
        WriteText(release_ / "tlgrep.ini", manifest);
        WriteText(release_ / "tlgrep.sig", signature);
    }

    // Starts nginx on address with the locator on the next address pointing at the release.
    void Serve(const char* address, const char* locatorAddress) {
        nginx_ =
            std::make_unique<tlg::test::NginxServer>(address, (scratch_.root() / "www").string());
        AnswerWith(locatorAddress, "http://" + nginx_->HostPort() + "/dl");
    }

    // The objects asked for since the last call (manifest first), `expected` of them waited for.
    std::vector<std::string> NewRequests(std::size_t expected) {
        const std::vector<std::string> all = nginx_->RequestedPaths(seen_ + expected);
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        ListManifestFirst(fresh, "/dl");
        return fresh;
    }

    // The file the registry writes before it renames it over the user's hive: a folder in its
    // place makes every write fail while reads go on.
    fs::path RegistryReplacement() const {
        return scratch_.root() / "config" / "tovoliteguard" / "registry" / "user.reg.tmp";
    }
    void BlockRegistryWrites() { fs::create_directories(RegistryReplacement() / "in the way"); }

    const SigningKey vendor_ = NewKey();
    const fs::path release_ = scratch_.root() / "www" / "dl";
    std::unique_ptr<tlg::test::NginxServer> nginx_;
    std::size_t seen_ = 0;
    std::vector<std::string> saved_keys_;
};

TEST_F(SignedUpdateRunTest, ASignedReleaseUpdatesTheFolderAndItsSerialIsKept) {
    const std::string current = "abc", changed = Pattern(5000, 1), missing = Pattern(70000, 2);
    const std::string program = Pattern(1000, 3);
    WriteText(release_ / "a.dll", current);
    WriteText(release_ / "b.dll", changed);
    WriteText(release_ / "c.dll", missing);
    WriteText(release_ / "Setup.EXE", program);
    WriteText(release_ / "unsigned.dll", "listed, but not signed");
    Publish(vendor_, 7, {"unsigned.dll"});
    WriteText("a.dll", current);
    WriteText("b.dll", "old b");
    SetAcceptedSerial("6");
    Serve(tlg::test::kSignedRunWebAddress, tlg::test::kSignedRunLocatorAddress);

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ReadText("b.dll"), changed);
    EXPECT_EQ(ReadText("c.dll"), missing);
    EXPECT_EQ(ReadText("Setup.EXE"), program);
    EXPECT_FALSE(fs::exists("unsigned.dll")) << "a name the signed list does not hold";
    // The first file comes alone; the files after it are asked for together, in any order.
    std::vector<std::string> asked = NewRequests(5);
    std::sort(asked.begin() + std::min<std::size_t>(asked.size(), 3), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig", "/dl/Setup.EXE",
                                               "/dl/b.dll", "/dl/c.dll"}));
    EXPECT_EQ(AcceptedReleaseSerial(), 7u);
    EXPECT_EQ(g_UpdateProgress.bUnverified.load(), 0);

    // The same release again: its serial is the one kept, so it is taken; nothing is fetched.
    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(NewRequests(2), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig"}));
    EXPECT_EQ(AcceptedReleaseSerial(), 7u);
}

TEST_F(SignedUpdateRunTest, AFileWithTheSameChecksumAndSizeIsRefusedOnEveryTry) {
    const std::string genuine = Pattern(4000, 4);
    // Bytes 0 and 1,024 carry the same weight in the checksum: swapped, they keep the sum.
    std::string forged = genuine;
    std::swap(forged[0], forged[1024]);
    ASSERT_NE(forged, genuine);
    ASSERT_EQ(ComputeChecksum(forged.data(), forged.size()),
              ComputeChecksum(genuine.data(), genuine.size()));
    WriteText(release_ / "a.dll", genuine);
    WriteText(release_ / "z.dll", "after the forged file");
    Publish(vendor_, 1);
    WriteText(release_ / "a.dll", forged); // on the path between vendor and updater
    WriteText("a.dll", "old a");
    Serve(tlg::test::kSignedSameChecksumWebAddress, tlg::test::kSignedSameChecksumLocatorAddress);

    RunOnWorker();
    EXPECT_EQ(ReadText("a.dll"), "old a");
    EXPECT_FALSE(fs::exists("z.dll")) << "the rest of the manifest is skipped";
    const std::vector<std::string> requests = NewRequests(10);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/dl/a.dll"), 8);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{kErrorConnecting +
                                       "\nThe server's file a.dll does not match its manifest."});
}

TEST_F(SignedUpdateRunTest, AReleaseThatIsNotTheVendorsLatestIsRefusedWithNothingTouched) {
    const SigningKey stranger = NewKey();
    const std::string fresh = Pattern(3000, 5);
    Serve(tlg::test::kSignedNotLatestWebAddress, tlg::test::kSignedNotLatestLocatorAddress);
    const struct {
        const char* what;
        const char* acceptedBefore;
        std::function<void()> publish;
    } cases[] = {
        {"the manifest changed after signing", "5",
         [&] {
             Publish(vendor_, 9);
             WriteText(release_ / "tlgrep.ini",
                       ReadText(release_ / "tlgrep.ini") + "\r\n" + ManifestLine("x.dll", "x"));
         }},
        {"signed by another key", "5", [&] { Publish(stranger, 9); }},
        {"no signature file", "5",
         [&] {
             Publish(vendor_, 9);
             fs::remove(release_ / "tlgrep.sig");
         }},
        {"not a signature file", "5",
         [&] {
             Publish(vendor_, 9);
             WriteText(release_ / "tlgrep.sig", "<html>Not here</html>");
         }},
        {"an older serial", "10", [&] { Publish(vendor_, 9); }},
        {"the pinned key is no key", "5",
         [&] {
             Publish(vendor_, 9);
             SetReleaseKeys({"not a key"});
         }},
        {"expired", "5",
         [&] {
             ReleaseTerms terms = Terms(9);
             terms.iExpires = CurrentUtcTime() - 1;
             Publish(vendor_, terms);
         }},
        {"another product's", "5",
         [&] {
             ReleaseTerms terms = Terms(9);
             terms.strProduct = "TovoLiteGuardPro";
             Publish(vendor_, terms);
         }},
        {"another channel's", "5",
         [&] {
             ReleaseTerms terms = Terms(9);
             terms.strChannel = "beta";
             Publish(vendor_, terms);
         }},
        {"a serial beyond the bound", "5", [&] { Publish(vendor_, 5 + MaxSerialStep() + 1); }},
        {"the serial cannot be recorded", "5",
         [&] {
             Publish(vendor_, 9);
             BlockRegistryWrites();
         }},
        {"the same serial, but its expiry cannot be recorded", "9",
         [&] {
             Publish(vendor_, 9);
             BlockRegistryWrites();
         }},
    };
    for (const auto& c : cases) {
        plat::ui::clear_message_box_calls();
        g_UpdateProgress.bUnverified = 0;
        SetReleaseKeys({HexText(vendor_.PublicKey())});
        fs::remove_all(RegistryReplacement());
        fs::remove_all(release_);
        WriteText(release_ / "b.dll", fresh);
        WriteText(release_ / "x.dll", "x");
        SetAcceptedSerial(c.acceptedBefore);
        c.publish();
        WriteText("b.dll", "old b");

        RunOnWorker();
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{kNeverVerified}) << c.what;
        EXPECT_EQ(g_UpdateProgress.bUnverified.load(), 1) << c.what;
        EXPECT_FALSE(ReleaseVerifiedUntil()) << c.what;
        EXPECT_EQ(ReadText("b.dll"), "old b") << c.what;
        EXPECT_FALSE(fs::exists("x.dll")) << c.what;
        EXPECT_EQ(NewRequests(2), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig"}))
            << c.what;
        EXPECT_EQ(std::to_string(AcceptedReleaseSerial()), c.acceptedBefore) << c.what;
    }
}

TEST_F(SignedUpdateRunTest, AReSignedReleaseIsTakenAndEachRunThatCannotVerifySaysSinceWhen) {
    WriteText(release_ / "a.dll", "abc");
    Publish(vendor_, 7);
    Serve(tlg::test::kSignedReSignedWebAddress, tlg::test::kSignedReSignedLocatorAddress);
    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_TRUE(ReleaseVerifiedUntil());

    // The vendor's scheduled step: the same lists, a new serial and a later expiry.
    const std::int64_t later = CurrentUtcTime() + 3 * 86400;
    std::string resigned, error;
    ASSERT_TRUE(
        ResignRelease(ReadText(release_ / "tlgrep.sig"), later, 8, vendor_, resigned, error))
        << error;
    WriteText(release_ / "tlgrep.sig", resigned);
    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(AcceptedReleaseSerial(), 8u);
    EXPECT_EQ(ReleaseVerifiedUntil(), later);
    EXPECT_EQ(g_UpdateProgress.bUnverified.load(), 0);

    // Signed again, but left to expire: refused, while the last verified release still holds.
    ASSERT_TRUE(ResignRelease(resigned, CurrentUtcTime() - 60, 9, vendor_, resigned, error));
    WriteText(release_ / "tlgrep.sig", resigned);
    const std::string shownLater =
        FormatUtcTime(later).substr(0, 10) + " " + FormatUtcTime(later).substr(11, 5) + " UTC";
    RunOnWorker();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{kErrorUpdating +
                                       "\nUpdate signatures could not be verified; the last "
                                       "verified update is valid until " +
                                       shownLater + "."});
    EXPECT_EQ(g_UpdateProgress.bUnverified.load(), 1);
    EXPECT_EQ(AcceptedReleaseSerial(), 8u);

    // Days later, with the server down: since when nothing has been verified.
    plat::ui::clear_message_box_calls();
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "ReleaseVerifiedUntil",
                        "2026-12-24T18:30:00Z");
    nginx_.reset();
    RunOnWorker();
    // What failed comes first, then since when the installation is unverified.
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with(kErrorUpdating + "\nCannot connect to ")) << texts[0];
    EXPECT_TRUE(texts[0].ends_with(
        "\nUpdate signatures have not been verified since 2026-12-24 18:30 UTC."))
        << texts[0];
}

TEST_F(SignedUpdateRunTest, AKeyIsRotatedThroughAReleaseThatShipsAnUpdaterPinningBoth) {
    const SigningKey next = NewKey();
    WriteText(release_ / "a.dll", "abc");
    Serve(tlg::test::kSignedKeyRotationWebAddress, tlg::test::kSignedKeyRotationLocatorAddress);
    // Updaters in the field pin the current key only; the new updater pins both.
    const std::vector<std::string> fieldKeys = {HexText(vendor_.PublicKey())};
    const std::vector<std::string> bothKeys = {HexText(vendor_.PublicKey()),
                                               HexText(next.PublicKey())};
    const struct {
        const char* what;
        const SigningKey& key;
        std::vector<std::string> pinned;
        bool taken;
    } steps[] = {
        {"the release with the new updater, signed with the current key", vendor_, fieldKeys, true},
        {"the new updater takes what the current key signs", vendor_, bothKeys, true},
        {"and what the next key signs", next, bothKeys, true},
        {"an updater that missed the rotation does not", next, fieldKeys, false},
    };
    std::uint64_t serial = 1;
    for (const auto& step : steps) {
        plat::ui::clear_message_box_calls();
        SetReleaseKeys(step.pinned);
        Publish(step.key, ++serial);
        RunOnWorker();
        EXPECT_EQ(MessageTexts().empty(), step.taken) << step.what;
        EXPECT_EQ(AcceptedReleaseSerial(), step.taken ? serial : serial - 1) << step.what;
    }
}

TEST_F(SignedUpdateRunTest, AForgedLocalFileIsFetchedAgainAndAVerifiedOneIsNotReadAgain) {
    // Bytes 0 and 1,024 carry the same weight in the checksum: swapped, they keep the sum.
    const auto swapped = [](std::string bytes) {
        std::swap(bytes[0], bytes[1024]);
        return bytes;
    };
    const std::string genuine = Pattern(4000, 6), forged = swapped(genuine);
    const std::string b = Pattern(2000, 7), changedB = swapped(b);
    ASSERT_NE(forged, genuine);
    ASSERT_NE(changedB, b);
    WriteText(release_ / "a.dll", genuine);
    WriteText(release_ / "b.dll", b);
    Publish(vendor_, 3);
    WriteText("a.dll", forged); // planted while the updater trusted the manifest alone
    WriteText("b.dll", b);
    Serve(tlg::test::kSignedForgedFileWebAddress, tlg::test::kSignedForgedFileLocatorAddress);

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ReadText("a.dll"), genuine);
    EXPECT_EQ(NewRequests(3),
              (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig", "/dl/a.dll"}));
    ASSERT_TRUE(fs::exists(kVerifiedFilesName));

    // The next run reads a.dll once more (it was written after its check) and records it.
    RunOnWorker();
    EXPECT_EQ(NewRequests(2), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig"}));
    const VerifiedFiles record = ParseVerifiedFiles(ReadText(kVerifiedFilesName));
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record.at("a.dll").digest, *Sha256(genuine.data(), genuine.size()));

    // From then on the record answers for a file that has not changed: bytes changed in place
    // behind the same length, time and file number are not read, while any change of them
    // has the file read and, differing, fetched.
    const fs::file_time_type written = fs::last_write_time("b.dll");
    std::fstream("b.dll", std::ios::in | std::ios::out | std::ios::binary) << changedB;
    fs::last_write_time("b.dll", written);
    ASSERT_EQ(ReadText("b.dll"), changedB);
    RunOnWorker();
    EXPECT_EQ(NewRequests(2), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig"}));
    fs::last_write_time("b.dll", written + std::chrono::seconds(1));
    RunOnWorker();
    EXPECT_EQ(NewRequests(3),
              (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig", "/dl/b.dll"}));
    EXPECT_EQ(ReadText("b.dll"), b);
}

// Neither request is answered: both are on the wire at once, each on a connection of its own,
// before either could have been asked for after the other. A stop then ends the run with no
// request more and no message.
TEST_F(SignedUpdateRunTest, TheManifestAndTheSignatureFileAreAskedForTogether) {
    DWORD receiveMs = 1500;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    ScriptedHttpServer server(tlg::test::kSignedTogetherWebAddress, Script{ScriptStep::Hang()});
    AnswerWith(tlg::test::kSignedTogetherLocatorAddress, "http://" + server.HostPort() + "/x");

    std::thread worker(RunUpdate, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> asked;
    for (const std::string& request : server.Requests())
        asked.push_back(request.substr(0, request.find(" HTTP/")));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /x/tlgrep.ini", "GET /x/tlgrep.sig"}));
    EXPECT_EQ(server.Connections(), 2u);
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "Update downloading...");

    g_UpdateProgress.bClosing = 1;
    worker.join();
    EXPECT_EQ(g_UpdateProgress.bFinished.load(), 1);
    EXPECT_EQ(server.Requests().size(), 2u) << "a request after the stop";
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(AcceptedReleaseSerial(), 0u);
    receiveMs = 60000;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

// tinyproxy turns away whichever of the two connections comes second, while it carries the
// other (a manifest long enough to be read while the second request goes out): that request
// is made again after the first one, alone, and the release is taken.
TEST_F(SignedUpdateRunTest, AProxyThatServesOneConnectionStillCarriesTheSignedRun) {
    const std::string file = Pattern(3000, 5);
    WriteText(release_ / "a.dll", file);
    // Entries the signed list leaves out: skipped by the run, they only lengthen the manifest.
    std::vector<std::string> padding;
    for (int i = 1000; i < 3000; ++i) {
        padding.push_back("pad" + std::to_string(i) + ".dll");
        WriteText(release_ / padding.back(), "-");
    }
    Publish(vendor_, 4, padding);
    Serve(tlg::test::kSignedOneConnectionWebAddress, tlg::test::kSignedOneConnectionLocatorAddress);
    TinyproxyServer proxy(tlg::test::kSignedOneConnectionProxyAddress, "", "", 0, 1);
    WriteText("TovoLiteGuard.cfg", "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" +
                                       std::string(tlg::test::kSignedOneConnectionProxyAddress) +
                                       "\r\nProxyPort=" + std::to_string(proxy.Port()) + "\r\n");

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ReadText("a.dll"), file);
    EXPECT_EQ(AcceptedReleaseSerial(), 4u);
    EXPECT_NE(ReadText(proxy.Log()).find("Refusing new connections"), std::string::npos)
        << "the signature file's request did not go beside the manifest's";
    EXPECT_EQ(NewRequests(3),
              (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig", "/dl/a.dll"}));
}

} // namespace
} // namespace tlg::test
