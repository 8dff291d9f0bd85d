// The update run with a release key pinned, against nginx: the vendor's own signing code
// (tools/manifest) publishes each release, and the run takes only what the signature file
// vouches for.
#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tools/manifest/release_manifest.h"
#include "tools/manifest/release_signer.h"
#include "tools/manifest/signing_key.h"
#include "update/hex_text.h"
#include "update/release_keys.h"
#include "update/release_trust.h"

#include <algorithm>

namespace tlg_test {
namespace {

const std::string kErrorUpdating = "Error: Error updating TovoLiteGuard";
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

// Pins a key generated for the one test and offers the steps of a signed run: Publish fills the
// served folder, Serve starts the servers, NewRequests tells what the run asked for. The base
// class provides scratch_, which release_ needs while the members are being built.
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
        // The flag is true here for the same reason as in tlg-manifest, which passes it when it
        // has a signing key. The listing comes before the two release files are written, so in a
        // fresh folder it holds neither.
        const ReleaseManifest listed = ListRelease(release_.string(), true);
        ASSERT_TRUE(listed.Ok()) << listed.strError;
        const std::string manifest = FormatManifest(listed.files);
        std::vector<ReleaseFile> signedFiles = listed.files;
        // Only the list handed to SignRelease shrinks. The manifest text was made from the full
        // list, so a left-out name still stands in tlgrep.ini and the run does meet it there.
        std::erase_if(signedFiles, [&](const ReleaseFile& file) {
            return std::find(leftOut.begin(), leftOut.end(), file.strName) != leftOut.end();
        });
        std::string signature, error;
        ASSERT_TRUE(SignRelease(signedFiles, manifest, serial, key, signature, error)) << error;
        WriteText(release_ / "tlgrep.ini", manifest);
        WriteText(release_ / "tlgrep.sig", signature);
    }

    // Starts nginx on address with the locator on the next address pointing at the release.
    void Serve(const char* address, const char* locatorAddress) {
        nginx_ =
            std::make_unique<tlg::test::NginxServer>(address, (scratch_.root() / "www").string());
        AnswerWith(locatorAddress, "http://" + nginx_->HostPort() + "/dl");
    }

    // The objects asked for since the last call; `expected` of them are waited for.
    std::vector<std::string> NewRequests(std::size_t expected) {
        // The whole tail is returned, even if it is longer than expected, so a surplus request
        // already logged makes the comparison fail. After a first call that saw 5 paths,
        // NewRequests(2) waits for 7 in all and returns those at positions 5 and 6.
        const std::vector<std::string> all = nginx_->RequestedPaths(seen_ + expected);
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

    const SigningKey vendor_ = NewKey();
    const fs::path release_ = scratch_.root() / "www" / "dl";
    std::unique_ptr<tlg::test::NginxServer> nginx_;
    std::size_t seen_ = 0;
    std::vector<std::string> saved_keys_;
};

TEST_F(SignedUpdateRunTest, ASignedReleaseUpdatesTheFolderAndItsSerialIsKept) {
    const std::string current = "abc", changed = Pattern(5000, 1), missing = Pattern(70000, 2);
    // 1,000 bytes is the smallest body the run takes for a program, as
    // AProgramBodyShorterThan1000BytesIsNeverTheFile shows; a shorter Setup.EXE would fail here.
    const std::string program = Pattern(1000, 3);
    WriteText(release_ / "a.dll", current);
    WriteText(release_ / "b.dll", changed);
    WriteText(release_ / "c.dll", missing);
    WriteText(release_ / "Setup.EXE", program);
    WriteText(release_ / "unsigned.dll", "listed, but not signed");
    Publish(vendor_, 7, {"unsigned.dll"});
    WriteText("a.dll", current);
    WriteText("b.dll", "old b");
    // One below the published serial 7, so the release counts as newer and the kept value has to
    // move.
    SetAcceptedSerial("6");
    Serve("127.0.0.66", "127.0.0.67");

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ReadText("b.dll"), changed);
    EXPECT_EQ(ReadText("c.dll"), missing);
    EXPECT_EQ(ReadText("Setup.EXE"), program);
    EXPECT_FALSE(fs::exists("unsigned.dll")) << "a name the signed list does not hold";
    // Two of the listed files are absent from the requests: a.dll because the local copy already
    // matches, and unsigned.dll because it is refused before any download.
    EXPECT_EQ(NewRequests(5), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig",
                                                        "/dl/Setup.EXE", "/dl/b.dll", "/dl/c.dll"}));
    EXPECT_EQ(AcceptedReleaseSerial(), 7u);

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
    // For this pattern the two bytes are 52 and 56, so the swap yields a different file of equal
    // length and sum. The two assertions below guard that premise: without it the test would not
    // show that the digest decides.
    std::swap(forged[0], forged[1024]);
    ASSERT_NE(forged, genuine);
    ASSERT_EQ(ComputeChecksum(forged.data(), forged.size()),
              ComputeChecksum(genuine.data(), genuine.size()));
    WriteText(release_ / "a.dll", genuine);
    WriteText(release_ / "z.dll", "after the forged file");
    Publish(vendor_, 1);
    // This must follow Publish: the signature then vouches for the genuine bytes while the server
    // hands out the forged ones.
    WriteText(release_ / "a.dll", forged); // on the path between vendor and updater
    WriteText("a.dll", "old a");
    Serve("127.0.0.68", "127.0.0.69");

    RunOnWorker();
    EXPECT_EQ(ReadText("a.dll"), "old a");
    EXPECT_FALSE(fs::exists("z.dll")) << "the rest of the manifest is skipped";
    // Ten requests are the manifest, the signature file and eight tries for a.dll. A request for
    // z.dll would be the eleventh.
    const std::vector<std::string> requests = NewRequests(10);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/dl/a.dll"), 8);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kErrorConnecting});
}

TEST_F(SignedUpdateRunTest, AReleaseThatIsNotTheVendorsLatestIsRefusedWithNothingTouched) {
    const SigningKey stranger = NewKey();
    const std::string fresh = Pattern(3000, 5);
    // One server serves all the cases. It reads the folder from disk, so each case can rebuild the
    // release under it, and seen_ keeps the requests of earlier cases out of the later checks.
    Serve("127.0.0.70", "127.0.0.71");
    // In all cases but the one with the older serial, 9 is published over an accepted 5, so the
    // serial cannot be what stops the run there.
    const struct {
        const char* what;
        const char* acceptedBefore;
        std::function<void()> publish;
    } cases[] = {
        {"the manifest changed after signing", "5",
         [&] {
             // The added line names a file the release does hold, with its real content, so the
             // refusal can only come from the text differing from what was signed.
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
             // The loop pins the vendor's key before it calls publish, so this replacement holds
             // for this case only.
             SetReleaseKeys({"not a key"});
         }},
    };
    for (const auto& c : cases) {
        plat::ui::clear_message_box_calls();
        SetReleaseKeys({HexText(vendor_.PublicKey())});
        fs::remove_all(release_);
        WriteText(release_ / "b.dll", fresh);
        WriteText(release_ / "x.dll", "x");
        c.publish();
        WriteText("b.dll", "old b");
        SetAcceptedSerial(c.acceptedBefore);

        RunOnWorker();
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{kErrorUpdating}) << c.what;
        EXPECT_EQ(ReadText("b.dll"), "old b") << c.what;
        EXPECT_FALSE(fs::exists("x.dll")) << c.what;
        // The refusal comes after the manifest and its signature have been fetched and before any
        // release file is requested.
        EXPECT_EQ(NewRequests(2), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.sig"}))
            << c.what;
        // A refused release must not move the kept serial. If 9 were stored here, a release could
        // shut out later ones without ever having been accepted.
        EXPECT_EQ(std::to_string(AcceptedReleaseSerial()), c.acceptedBefore) << c.what;
    }
}

} // namespace
} // namespace tlg_test
