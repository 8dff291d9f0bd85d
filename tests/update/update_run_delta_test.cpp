// The update run with a delta index beside the manifest, served by nginx on loopback: a patch
// from the local file's content, the compressed copy, or the plain file, each when it should
// be, and every object that is not the file (corrupt, from another base, missing) costing one
// try before the plain file comes.
#include "tests/update/update_run_fixture.h"

#include "tools/manifest/delta_maker.h"
#include "tools/manifest/release_manifest.h"
#include "tools/manifest/release_signer.h"
#include "tools/manifest/signing_key.h"
#include "update/delta_index.h"
#include "update/hex_text.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/release_signature.h"
#include "update/utc_time.h"
#include "win32/wininet.h"

#include "tests/support/nginx_server.h"
#include "tests/support/test_addresses.h"
#include "tests/support/tinyproxy_server.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace tlg::test {
namespace {

// Hash lines as a signature database holds them, from line first to line last: about 2 MB,
// more than the smallest file the run fetches as a delta.
std::string HashLines(int first, int last) {
    std::string text;
    for (int i = first; i < last; ++i)
        text += Sha256Hex(&i, sizeof i) + "\n";
    return text;
}

class UpdateRunDeltaTest : public UpdateRunTest {
protected:
    void SetUp() override {
        UpdateRunTest::SetUp();
        days_[0] = HashLines(0, 32000);
        days_[1] = HashLines(100, 32200);
        days_[2] = HashLines(300, 32400);
        nginx_ = std::make_unique<tlg::test::NginxServer>(tlg::test::kDeltaRunWebAddress,
                                                          (scratch_.root() / "www").string());
        AnswerWith(tlg::test::kDeltaRunLocatorAddress, "http://" + nginx_->HostPort() + "/dl");
    }

    fs::path Release() const { return scratch_.root() / "www" / "dl"; }

    // Day 2's release with its manifest, and deltas from days 0 and 1 at a fast level.
    void Publish() {
        fs::remove_all(Release());
        for (int day = 0; day < 2; ++day)
            WriteText(scratch_.root() / ("day" + std::to_string(day)) / "sig.db", days_[day]);
        WriteText(Release() / "sig.db", days_[2]);
        WriteText(Release() / "tlgrep.ini", ManifestLine("sig.db", days_[2]));
        const ReleaseManifest release = ListRelease(Release().string(), true);
        ASSERT_TRUE(release.Ok()) << release.strError;
        const DeltaOptions options{
            {(scratch_.root() / "day0").string(), (scratch_.root() / "day1").string()}, 1};
        std::string error;
        index_ = DeltaIndex{};
        ASSERT_TRUE(
            MakeDeltas(release.files, options, (Release() / "objects").string(), index_, error))
            << error;
        WriteIndex();
    }
    void WriteIndex() { WriteText(Release() / kDeltaIndexName, FormatDeltaIndex(index_)); }

    DeltaFile& Db() { return index_.files.at("sig.db"); }
    const DeltaObject& PatchFrom(int day) {
        return Db().patches.at(*Sha256(days_[day].data(), days_[day].size()));
    }
    static std::string Object(const DeltaObject& object) {
        return "/dl/" + DeltaObjectPath(object.digest);
    }

    // Runs the update and answers the paths it asked for.
    std::vector<std::string> Run() {
        const std::size_t before = nginx_->RequestedPaths().size();
        RunOnWorker();
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_TRUE(ReadText("sig.db") == days_[2]) << "the run ends with the new file";
        std::vector<std::string> paths = nginx_->RequestedPaths(before + 1);
        paths.erase(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(before));
        ListManifestFirst(paths, "/dl");
        return paths;
    }

    std::string days_[3];
    DeltaIndex index_;
    std::unique_ptr<tlg::test::NginxServer> nginx_;
};

TEST_F(UpdateRunDeltaTest, APatchFromTheLocalContentElseTheCopyElseThePlainFile) {
    Publish();
    ASSERT_EQ(Db().patches.size(), 2u);
    ASSERT_TRUE(Db().copy);
    const std::string patch0 = Object(PatchFrom(0)), patch1 = Object(PatchFrom(1));
    const std::string copy = Object(*Db().copy);

    struct Case {
        const char* what;
        std::function<void()> prepare; // the local file and the release as the case has them
        std::vector<std::string> asked;
    } cases[] = {
        {"a client one day behind",
         [&] { WriteText("sig.db", days_[1]); },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", patch1}},
        {"a client two days behind",
         [&] { WriteText("sig.db", days_[0]); },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", patch0}},
        {"a first install",
         [&] { fs::remove("sig.db"); },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", copy}},
        {"a content no patch is from",
         [&] { WriteText("sig.db", days_[1] + "x"); },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", copy}},
        {"no copy and no patch for the content",
         [&] {
             WriteText("sig.db", "x");
             Db().copy.reset();
             WriteIndex();
         },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", "/dl/sig.db"}},
        {"an index for another size of the file",
         [&] {
             WriteText("sig.db", days_[1]);
             Db().uSize += 1;
             WriteIndex();
         },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", "/dl/sig.db"}},
        {"an index that does not read",
         [&] {
             WriteText("sig.db", days_[1]);
             WriteText(Release() / kDeltaIndexName, "tlg-delta-index 1\nnonsense\n");
         },
         {"/dl/tlgrep.ini", "/dl/tlgrep.dlt", "/dl/sig.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publish();
        c.prepare();
        EXPECT_EQ(Run(), c.asked);
    }
    // The transfer bar of a patch counts the patch's bytes.
    Publish();
    WriteText("sig.db", days_[1]);
    Run();
    const std::string size = std::to_string(PatchFrom(1).uSize);
    EXPECT_EQ(g_UpdateProgress.strTransfer.Get(), size + ":" + size);
}

TEST_F(UpdateRunDeltaTest, AnObjectThatIsNotTheFileCostsOneTryThenThePlainFileComes) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"a corrupt patch",
         [&] {
             const fs::path path = Release() / DeltaObjectPath(PatchFrom(1).digest);
             std::string bytes = ReadText(path);
             bytes[bytes.size() / 2] ^= 0x10;
             WriteText(path, bytes);
         }},
        {"a patch whose base differs from the local file",
         [&] {
             // The index names day 0's patch for day 1's content.
             Db().patches.at(*Sha256(days_[1].data(), days_[1].size())) = PatchFrom(0);
             WriteIndex();
         }},
        {"an object the server lacks",
         [&] { fs::remove(Release() / DeltaObjectPath(PatchFrom(1).digest)); }},
        {"a patch cut short",
         [&] {
             const fs::path path = Release() / DeltaObjectPath(PatchFrom(1).digest);
             const std::string bytes = ReadText(path);
             WriteText(path, bytes.substr(0, bytes.size() - 10));
         }},
        {"a patch longer than the index says",
         [&] {
             const fs::path path = Release() / DeltaObjectPath(PatchFrom(1).digest);
             WriteText(path, ReadText(path) + std::string(10000, 'x'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publish();
        WriteText("sig.db", days_[1]);
        c.spoil();
        const std::string patch = Object(PatchFrom(1)); // the one the index names now
        EXPECT_EQ(Run(), (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.dlt", patch,
                                                   "/dl/sig.db"}));
    }
}

// The run knows it will use the index as soon as its look-ahead meets the large file that is
// not current: the index is asked for then, while the server still holds the answer for the
// small file before it. A stop then ends both (at the short receive time-out at the latest),
// and nothing more is asked for.
TEST_F(UpdateRunDeltaTest, TheIndexIsAskedForWhileAnEarlierFileIsStillHeld) {
    DWORD receiveMs = 1500;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    WriteText("sig.db", days_[1]);
    const std::string small(3000, 's');
    ScriptedHttpServer server(
        tlg::test::kDeltaRunWebAddress,
        std::vector<Script>{Answer(ManifestLine("a.dll", small) + ManifestLine("sig.db", days_[2])),
                            {ScriptStep::Hang()}});
    AnswerWith(tlg::test::kDeltaRunLocatorAddress, "http://" + server.HostPort() + "/x");
    const auto asked = [&](const std::string& path) {
        for (const std::string& head : server.Requests())
            if (head.starts_with("GET " + path + " ")) return true;
        return false;
    };

    std::thread worker(RunUpdate, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(asked("/x/a.dll") && asked("/x/tlgrep.dlt")) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(asked("/x/a.dll"));
    EXPECT_TRUE(asked("/x/tlgrep.dlt")) << "the index waits for the earlier file";
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "Downloading a.dll");

    g_UpdateProgress.bClosing = 1;
    worker.join();
    EXPECT_EQ(server.Requests().size(), 3u) << "a request after the stop";
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ReadText("sig.db"), days_[1]);
    receiveMs = 60000;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

// tinyproxy turns away whichever of the small file's try and the index's request comes second:
// that one is made again once the other has ended, and the large file still comes as a patch.
TEST_F(UpdateRunDeltaTest, AProxyThatServesOneConnectionStillCarriesTheIndex) {
    Publish();
    const std::string small(200000, 's'); // long enough to be read while the index goes out
    WriteText(Release() / "a.dll", small);
    WriteText(Release() / "tlgrep.ini",
              ManifestLine("a.dll", small) + ManifestLine("sig.db", days_[2]));
    WriteText("sig.db", days_[1]);
    TinyproxyServer proxy(tlg::test::kDeltaRunWebAddress, "", "", 0, 1);
    WriteText("TovoLiteGuard.cfg", "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" +
                                       std::string(tlg::test::kDeltaRunWebAddress) +
                                       "\r\nProxyPort=" + std::to_string(proxy.Port()) + "\r\n");
    std::vector<std::string> paths = Run();
    EXPECT_EQ(ReadText("a.dll"), small);
    std::sort(paths.begin() + 1, paths.end());
    std::vector<std::string> expected = {"/dl/tlgrep.ini", "/dl/a.dll", Object(PatchFrom(1)),
                                         "/dl/tlgrep.dlt"};
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(paths, expected);
    EXPECT_NE(ReadText(proxy.Log()).find("Refusing new connections"), std::string::npos)
        << "the index's request did not go beside the small file's";
}

// With a release key pinned, the index counts only when the signature names its digest.
TEST_F(UpdateRunDeltaTest, ASignedReleaseUsesOnlyTheIndexItsSignatureNames) {
    std::string error;
    const std::optional<SigningKey> vendor = SigningKey::Generate(error);
    ASSERT_TRUE(vendor) << error;
    const std::vector<std::string> savedKeys = GetReleaseKeys();
    SetReleaseKeys({HexText(vendor->PublicKey())});
    std::uint64_t serial = 1;
    const auto sign = [&](bool withIndex) {
        const ReleaseManifest listed = ListRelease(Release().string(), true);
        ASSERT_TRUE(listed.Ok()) << listed.strError;
        const std::string index = ReadText(Release() / kDeltaIndexName);
        const ReleaseTerms terms{std::string(ReleaseProduct()), std::string(ReleaseChannel()),
                                 CurrentUtcTime() + 86400, serial++,
                                 withIndex ? Sha256(index.data(), index.size()) : std::nullopt};
        std::string signature;
        ASSERT_TRUE(SignRelease(listed.files, ReadText(Release() / "tlgrep.ini"), terms, *vendor,
                                signature, error))
            << error;
        WriteText(Release() / kSignatureFileName, signature);
    };
    struct Case {
        const char* what;
        bool signIndex;
        bool changeIndex; // after signing
        bool patched;
    } cases[] = {
        {"an index the signature names", true, false, true},
        {"an index the signature does not name", false, false, false},
        {"an index changed after signing", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publish();
        sign(c.signIndex);
        if (c.changeIndex) {
            Db().patches.erase(Db().patches.begin());
            WriteIndex();
        }
        WriteText("sig.db", days_[1]);
        std::vector<std::string> asked = {"/dl/tlgrep.ini", "/dl/tlgrep.sig"};
        if (c.signIndex) asked.push_back("/dl/tlgrep.dlt");
        asked.push_back(c.patched ? Object(PatchFrom(1)) : "/dl/sig.db");
        EXPECT_EQ(Run(), asked);
    }
    SetReleaseKeys(savedKeys);
}

} // namespace
} // namespace tlg::test
