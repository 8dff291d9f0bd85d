// Runs the built tlg-manifest on release folders made in a temporary folder.
#include "update/hex_text.h"
#include "update/release_scope.h"
#include "update/release_signature.h"
#include "update/stop_token.h"
#include "update/utc_time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/finished_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using ToolRun = tlg::test::FinishedRun;

using tlg::test::ReadFile;

// The release is a subfolder of the temporary folder, so keys, tokens and other outputs can lie
// outside it and do not become files of the release.
class ManifestTool : public ::testing::Test {
protected:
    // The folder is made even for a test that writes nothing, since the tool must be given one
    // that exists.
    void SetUp() override {
        m_release = m_root / "release";
        fs::create_directory(m_release);
    }

    // The name's bytes go to the file system unchanged, so a test can use UTF-8 or control
    // characters. Missing parent folders are made, and an existing file is overwritten whole.
    // Binary mode keeps the sizes exact.
    void Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_release / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the tool with args; its standard input reads input.
    ToolRun Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), TLG_MANIFEST_TOOL);
        return tlg::test::RunToEndWithInput(args, input);
    }

    // Without -o the manifest goes to standard output, where the tests compare it byte for byte.
    ToolRun RunOnRelease() { return Run({m_release.string()}); }

    // m_root is initialised from m_temp, and members are initialised in the order they are
    // declared, so m_temp has to stay first.
    const tlg::test::TempDir m_temp;
    const fs::path m_root = m_temp.Path();
    fs::path m_release;
};

} // namespace

// The smallest manifest: name, size and checksum with semicolons between them, and no line end
// after the last entry.
TEST_F(ManifestTool, OneFile) {
    Write("abc", "abc");
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "abc;3;310705");
}

TEST_F(ManifestTool, NestedFoldersSortedBytewiseInWindows1250) {
    Write("b.dll", "abc");
    Write("a/x.dat", "abc");
    Write("a.dll", "");
    Write("A.txt", "abc");
    Write("sub/deeper/tlgrep.ini", "abc"); // only the top one is left out
    Write("tlgrep.ini", "old manifest");
    // The literal is split before the "d" because a hex escape takes in all the hex digits that
    // follow it; "\xB3d" would be read as one escape.
    Write("\xC5\x82\xC3\xB3"
          "d\xC5\xBA.txt",
          "abc"); // "łódź.txt" in UTF-8
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    // The order is that of unsigned bytes in the converted name. "A" (0x41) comes before "a"
    // (0x61), and "a.dll" before "a\x.dat" because the dot (0x2E) is below the backslash (0x5C).
    // The name that starts with 0xB3 comes last, where signed bytes would put it first. CR LF
    // stands between entries only, and an empty file is listed with size 0.
    EXPECT_EQ(run.out, "A.txt;3;310705\r\n"
                       "a.dll;0;311295\r\n"
                       "a\\x.dat;3;310705\r\n"
                       "b.dll;3;310705\r\n"
                       "sub\\deeper\\tlgrep.ini;3;310705\r\n"
                       "\xB3\xF3"
                       "d\x9F.txt;3;310705");
}

// A folder without files is no error: the run succeeds and prints nothing, not even a line end.
TEST_F(ManifestTool, EmptyReleaseGivesAnEmptyManifest) {
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(ManifestTool, OutputFileIsReplacedWhole) {
    Write("abc", "abc");
    Write("sub/x", "abc");
    const fs::path target = m_release / "tlgrep.ini";
    // The old content is longer than the new manifest, so writing over it in place without
    // truncating would leave a tail that the comparison below would show.
    std::ofstream(target) << "an older and much longer manifest";
    const ToolRun run = Run({"-o", target.string(), m_release.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(target), "abc;3;310705\r\nsub\\x;3;310705");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_release))
        ++files;
    // The iterator does not go into subfolders, so the three entries are abc, sub and tlgrep.ini.
    EXPECT_EQ(files, 3); // no temporary file left beside it
}

TEST_F(ManifestTool, NamesAManifestCannotCarryStopIt) {
    // A semicolon would split a field and CR or LF an entry. A backslash is an ordinary character
    // in a name here, but in the manifest it would read as a folder separator. The Chinese
    // character has no byte in Windows-1250. The colon, the star and the trailing dot are not
    // usable in ordinary Windows file names.
    const char* names[] = {
        "a;b",         "a\nb",        "a\rb",      "\xE6\x97\xA5.txt" /* 日 */,
        "x:y",         "back\\slash", "star*.dll", "trailing.",
        "sub/ctl\x01", "del\x7F",
        "c1\xC2\x81", // U+0081, which Windows-1250 keeps as its byte 0x81 without a character
    };
    for (const char* name : names) {
        fs::remove_all(m_release);
        fs::create_directory(m_release);
        // A good file lies beside the bad one, so the empty output shows that one bad name stops
        // the whole manifest and is not just skipped.
        Write("good.dll", "abc");
        Write(name, "abc");
        const ToolRun run = RunOnRelease();
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        // Only the last part of the path is looked for: for sub/ctl\x01 the message must hold
        // ctl\x01, with the control byte as it is.
        const std::string last = fs::path(name).filename().string();
        EXPECT_NE(run.err.find(last), std::string::npos) << run.err;
    }
}

TEST_F(ManifestTool, LinksAreFollowedAndBrokenOnesStopIt) {
    Write("real/abc", "abc");
    // A link's relative target is resolved from the folder the link is in, so this one leads to
    // real/abc in the release. Linked files are listed under the link's name with the target's
    // size and checksum, and a linked folder's files appear once more under its name.
    fs::create_symlink("real/abc", m_release / "linked.dll");
    fs::create_directory_symlink("real", m_release / "alias");
    ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "alias\\abc;3;310705\r\nlinked.dll;3;310705\r\nreal\\abc;3;310705");

    fs::create_symlink("missing.dll", m_release / "dangling.dll");
    run = RunOnRelease();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("dangling.dll: cannot be read"), std::string::npos) << run.err;

    // The broken link has to go first, as it would stop the run by itself. The new link leads from
    // real back to the release folder, so following it would go on without end through
    // real/up/real/up.
    fs::remove(m_release / "dangling.dll");
    fs::create_directory_symlink("..", m_release / "real" / "up");
    run = RunOnRelease();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("up: a link leads back"), std::string::npos) << run.err;
}

TEST_F(ManifestTool, UsageErrors) {
    // In turn: no folder, an option without its value, an unknown option, and two folders.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-o"},
        {"-x", m_release.string()},
        {m_release.string(), m_release.string()},
    };
    for (const auto& args : cases) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: tlg-manifest"), std::string::npos);
    }
    // The command line is well formed here, so a folder that does not exist gives status 1 and not
    // the usage text.
    const ToolRun missing = Run({(m_root / "nowhere").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nowhere"), std::string::npos);
}

namespace {

// The public key a key-making run printed.
std::optional<Ed25519PublicKey> PrintedKey(const ToolRun& run) {
    // Nothing but the key and its line end is accepted. The test for empty output comes first
    // because back() on an empty string is undefined; a run that printed nothing thus gives
    // nullopt.
    if (run.out.empty() || run.out.back() != '\n') return std::nullopt;
    return ReadHexBytes<32>(std::string_view(run.out).substr(0, run.out.size() - 1));
}

} // namespace

TEST_F(ManifestTool, SignsAReleaseBesideAManifestThatStaysAsItWas) {
    Write("a.dll", "abc");
    Write("lang/pl/\xC5\x9B.txt", "xyz"); // "ś.txt" in UTF-8
    Write("tlgrep.sig", "the signature file of an older release");
    // This run without a key is the baseline: signing must not change a byte of the manifest. It
    // also shows that the old tlgrep.sig in the folder is left out.
    const ToolRun unsigned_run = RunOnRelease();
    ASSERT_EQ(unsigned_run.status, 0) << unsigned_run.err;

    const std::string key = (m_root / "vendor.pem").string();
    const ToolRun made = Run({"--new-key", key, "--no-passphrase"});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto publicKey = PrintedKey(made);
    ASSERT_TRUE(publicKey) << made.out;
    // The mask keeps the permission bits alone, and the comparison is exact: the owner may read
    // and write, and nobody else has any access.
    EXPECT_EQ((fs::status(key).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Run({"--public-key", key}).out, made.out);

    const fs::path manifest = m_release / "tlgrep.ini";
    // The command does not name the signature file; the tool puts it beside the manifest given
    // with -o, as tlgrep.sig.
    const ToolRun signing =
        Run({"-o", manifest.string(), "--sign", key, "--serial", "3", "--expires",
             "2100-01-01T00:00:00Z", "--channel", "beta", m_release.string()});
    ASSERT_EQ(signing.status, 0) << signing.err;
    EXPECT_EQ(ReadFile(manifest), unsigned_run.out) << "byte for byte the unsigned manifest";
    EXPECT_EQ(unsigned_run.out, "a.dll;3;310705\r\nlang\\pl\\\x9C.txt;3;310567")
        << "the old signature file is not a file of the release";

    const auto release = ReadSignatureFile(ReadFile(m_release / "tlgrep.sig"), {*publicKey});
    ASSERT_TRUE(release);
    EXPECT_EQ(release->uSerial, 3u);
    EXPECT_EQ(release->strProduct, ReleaseProduct()) << "the build's product by default";
    EXPECT_EQ(release->strChannel, "beta");
    EXPECT_EQ(FormatUtcTime(release->iExpires), "2100-01-01T00:00:00Z");
    EXPECT_EQ(release->manifestDigest, *Sha256(unsigned_run.out.data(), unsigned_run.out.size()));
    // The signed list uses the manifest's own names, with backslashes and Windows-1250 bytes, and
    // a SHA-256 digest of each file's content in place of the short checksum.
    EXPECT_EQ(release->files, (std::map<std::string, Sha256Digest, std::less<>>{
                                  {"a.dll", *Sha256("abc", 3)},
                                  {"lang\\pl\\\x9C.txt", *Sha256("xyz", 3)},
                              }));

    // A second key never replaces the first.
    const std::string before = ReadFile(key);
    // The key file must keep its bytes after the refusal, because losing a private key would end
    // signing with it.
    const ToolRun again = Run({"--new-key", key, "--no-passphrase"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(ReadFile(key), before);
}

// An interrupted run leaves the temporary files it was writing beside the manifest and the
// signature; they never become files of a release.
TEST_F(ManifestTool, LeavesItsOwnTemporaryFilesOutOfARelease) {
    // The names left out are those of the tool's two files with a dot and six characters added,
    // and only at the top of the release. "toolong" has seven characters, and the same name below
    // sub is an ordinary file, so both are listed.
    Write("a.dll", "abc");
    Write("tlgrep.sig.Ab3xYz", "a signature file an earlier run was writing");
    Write("tlgrep.ini.q1W2e3", "a manifest an earlier run was writing");
    Write("tlgrep.sig.toolong", "abc"); // no name the tool writes: a file of the release
    Write("sub/tlgrep.sig.Ab3xYz", "abc");
    const ToolRun run = RunOnRelease();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a.dll;3;310705\r\n"
                       "sub\\tlgrep.sig.Ab3xYz;3;310705\r\n"
                       "tlgrep.sig.toolong;3;310705");
}

// A private key that group or others can read signs nothing, and the message says how to
// make it private.
TEST_F(ManifestTool, RefusesAKeyOthersCanRead) {
    Write("a.dll", "abc");
    const std::string key = (m_root / "vendor.pem").string();
    ASSERT_EQ(Run({"--new-key", key, "--no-passphrase"}).status, 0);
    const fs::path manifest = m_release / "tlgrep.ini";
    // The same arguments serve all the signing runs below, so the key file's permissions are the
    // only thing that differs between them.
    const std::vector<std::string> sign = {
        "-o", manifest.string(), "--sign", key, "--serial", "1", "--valid-for",
        "1",  m_release.string()};
    for (const fs::perms open : {fs::perms::group_read, fs::perms::others_read}) {
        // This sets the whole mode, so the bit of the round before is gone and each of the two is
        // tried alone.
        fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | open);
        const ToolRun run = Run(sign);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("chmod 600 " + key), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(manifest));
        // Even printing the public key is refused, since that reads the same private key file.
        EXPECT_EQ(Run({"--public-key", key}).status, 1);
    }
    // Read access for the owner alone is enough. The success also shows that the refusals came
    // from the permissions and not from the arguments.
    fs::permissions(key, fs::perms::owner_read);
    EXPECT_EQ(Run(sign).status, 0);
}

TEST_F(ManifestTool, AReSignKeepsTheListAndGivesANewExpiryAndSerial) {
    Write("a.dll", "abc");
    const std::string key = (m_root / "vendor.pem").string(), next = (m_root / "next.pem").string();
    const auto current = PrintedKey(Run({"--new-key", key, "--no-passphrase"}));
    const auto successor = PrintedKey(Run({"--new-key", next, "--no-passphrase"}));
    ASSERT_TRUE(current && successor);
    const fs::path manifest = m_release / "tlgrep.ini", signature = m_release / "tlgrep.sig";
    ASSERT_EQ(Run({"-o", manifest.string(), "--sign", key, "--serial", "7", "--expires",
                   "2090-01-01T00:00:00Z", "--channel", "beta", m_release.string()})
                  .status,
              0);
    const auto first = ReadSignatureFile(ReadFile(signature), {*current});
    ASSERT_TRUE(first);
    const std::string manifestBefore = ReadFile(manifest);
    // The new content would have another digest, so the equal file lists below show that the list
    // comes from the old signature and not from the folder.
    Write("a.dll", "changed, but a re-sign reads no file");

    // With the successor key, as when a key is retired; the serial defaults to the next one.
    const ToolRun resign =
        Run({"--resign", signature.string(), "--sign", next, "--valid-for", "2"});
    ASSERT_EQ(resign.status, 0) << resign.err;
    // The signature is replaced in the same file, and only the new key's signature is there: an
    // updater that knows just the old key no longer accepts it.
    EXPECT_FALSE(ReadSignatureFile(ReadFile(signature), {*current}));
    const auto second = ReadSignatureFile(ReadFile(signature), {*successor});
    ASSERT_TRUE(second);
    // Without --serial the old serial goes up by one, from 7 to 8.
    EXPECT_EQ(second->uSerial, 8u);
    EXPECT_EQ(second->strChannel, "beta");
    EXPECT_EQ(second->files, first->files);
    EXPECT_EQ(second->manifestDigest, first->manifestDigest);
    // A plain number for --valid-for counts days: 2 gives 172800 seconds from now. The 600 seconds
    // of tolerance allow for the time between signing and this check.
    EXPECT_NEAR(static_cast<double>(second->iExpires - CurrentUtcTime()), 2 * 86400.0, 600.0);
    EXPECT_EQ(ReadFile(manifest), manifestBefore);

    const std::string signed8 = ReadFile(signature);
    // An explicit serial must be above the one in the file, so 8 fails as an equal and 3 as a
    // lower one. Either way the file keeps its bytes.
    for (const char* serial : {"8", "3"}) {
        const ToolRun lower = Run({"--resign", signature.string(), "--sign", key, "--serial",
                                   serial, "--valid-for", "1"});
        EXPECT_EQ(lower.status, 1) << serial;
        EXPECT_EQ(ReadFile(signature), signed8) << serial;
    }
    EXPECT_EQ(Run({"--resign", manifest.string(), "--sign", key, "--valid-for", "1"}).status, 1)
        << "not a signature file";
}

TEST_F(ManifestTool, MakesStopTokensForAProduct) {
    const std::string key = (m_root / "vendor.pem").string();
    const auto publicKey = PrintedKey(Run({"--new-key", key, "--no-passphrase"}));
    ASSERT_TRUE(publicKey);
    const std::string token = (m_root / "stop").string();
    // With an "h" the number counts hours, so 3h is 10800 seconds. The product is named here in
    // place of the build's default.
    const ToolRun made =
        Run({"--stop-token", token, "--sign", key, "--valid-for", "3h", "--product", "OtherGuard"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string text = ReadFile(token);
    // The file holds the token with a line end, which is taken off before the text is parsed.
    ASSERT_TRUE(text.ends_with('\n'));
    text.pop_back();
    const auto stop = ReadStopToken(text, {*publicKey});
    ASSERT_TRUE(stop) << text;
    EXPECT_EQ(stop->strProduct, "OtherGuard");
    EXPECT_NEAR(static_cast<double>(stop->iExpires - CurrentUtcTime()), 3 * 3600.0, 600.0);
    // A product name with a space is a usage error, although all the other options are valid.
    EXPECT_EQ(
        Run({"--stop-token", token, "--sign", key, "--valid-for", "1", "--product", "a b"}).status,
        2);
}

TEST_F(ManifestTool, AKeyWithAPassphraseSignsOnlyWithIt) {
    Write("a.dll", "abc");
    const std::string key = (m_root / "vendor.pem").string();
    // A new key asks for the passphrase twice, so the input has two equal lines; signing asks once
    // and gets one.
    const ToolRun made = Run({"--new-key", key}, "a long passphrase\na long passphrase\n");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(ReadFile(key).find("ENCRYPTED PRIVATE KEY"), std::string::npos);

    const fs::path manifest = m_release / "tlgrep.ini";
    const std::vector<std::string> sign = {
        "-o", manifest.string(), "--sign", key, "--serial", "1", "--valid-for",
        "1",  m_release.string()};
    // With the wrong passphrase neither file may appear: a manifest written before the key was
    // opened would stay behind without its signature.
    const ToolRun wrong = Run(sign, "not the passphrase\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_FALSE(fs::exists(manifest));
    EXPECT_FALSE(fs::exists(m_release / "tlgrep.sig"));

    const ToolRun right = Run(sign, "a long passphrase\n");
    ASSERT_EQ(right.status, 0) << right.err;
    // The key is taken from the making run's output, so this also shows that asking for a
    // passphrase adds nothing to standard output.
    EXPECT_TRUE(ReadSignatureFile(ReadFile(m_release / "tlgrep.sig"), {*PrintedKey(made)}));
}

TEST_F(ManifestTool, SigningUsageErrors) {
    const std::string key = (m_root / "k.pem").string();
    const std::string out = (m_root / "tlgrep.ini").string();
    const std::string folder = m_release.string();
    // Among the values, "01" has a leading zero, 18446744073709551616 is 2 to the 64th, one more
    // than a 64-bit serial can hold, a validity of 0 is refused, "7d" has a suffix that is not
    // taken, 30 February does not exist, and a date needs its time. The modes --resign,
    // --stop-token, --new-key and --public-key each refuse arguments that belong to another.
    const std::vector<std::vector<std::string>> cases = {
        {"--sign", key, "--serial", "1", "--valid-for", "1", folder}, // no -o
        {"-o", out, "--sign", key, "--valid-for", "1", folder},       // no serial
        {"-o", out, "--serial", "1", "--valid-for", "1", folder},     // no key
        {"-o", out, "--sign", key, "--serial", "1", folder},          // no expiry
        {"-o", out, "--valid-for", "1", folder},                      // an expiry alone
        {"-o", out, "--sign", key, "--serial", "01", "--valid-for", "1", folder},
        {"-o", out, "--sign", key, "--serial", "-1", "--valid-for", "1", folder},
        {"-o", out, "--sign", key, "--serial", "18446744073709551616", "--valid-for", "1", folder},
        {"-o", out, "--sign", key, "--serial", "1", "--valid-for", "0", folder},
        {"-o", out, "--sign", key, "--serial", "1", "--valid-for", "7d", folder},
        {"-o", out, "--sign", key, "--serial", "1", "--expires", "2100-02-30T00:00:00Z", folder},
        {"-o", out, "--sign", key, "--serial", "1", "--expires", "2100-01-01", folder},
        {"-o", out, "--sign", key, "--serial", "1", "--valid-for", "1", "--expires",
         "2100-01-01T00:00:00Z", folder},
        {"--resign", out, "--valid-for", "1"},                        // no key
        {"--resign", out, "--sign", key},                             // no expiry
        {"--resign", out, "--sign", key, "--valid-for", "1", folder}, // a folder
        {"--stop-token", out, "--sign", key, "--valid-for", "1", "--serial", "2"},
        {"--stop-token", out, "--resign", out, "--sign", key, "--valid-for", "1"},
        {"--new-key", key, folder},
        {"--no-passphrase", folder},
        {"--public-key", key, folder},
        {"--new-key"},
    };
    for (const auto& args : cases) {
        const ToolRun run = Run(args);
        // No key file exists at this path, yet the status is 2 and not 1, so the options are
        // judged before the key is needed.
        EXPECT_EQ(run.status, 2) << args[0] << " " << args.size();
        EXPECT_NE(run.err.find("usage: tlg-manifest"), std::string::npos);
    }
    // One case gives --new-key this path along with a folder, so a key file here would mean that
    // the tool acted before it had checked the whole command line.
    EXPECT_FALSE(fs::exists(key));
    EXPECT_FALSE(fs::exists(out));
}
