// tlg-manifest's delta options on releases made in a temporary folder: the index and objects
// beside a manifest that stays as it was, objects that decode to the files, and what the tool
// refuses.
#include "update/delta_index.h"
#include "update/hex_text.h"
#include "update/release_signature.h"
#include "win32/compression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/finished_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using tlg::test::FinishedRun;

using tlg::test::ReadFile;

// Hash lines as a signature database holds them, from line first to line last.
std::string HashLines(int first, int last) {
    std::string text;
    for (int i = first; i < last; ++i)
        text += Sha256Hex(&i, sizeof i) + "\n";
    return text;
}

// The arguments come by value, so putting the program's path in front leaves the caller's list as
// it was.
FinishedRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), TLG_MANIFEST_TOOL);
    return tlg::test::RunToEnd(args);
}

// The decoder's output callback. The context is the string that Decoded passes as the last
// argument of DecompressStreamWrite; appending keeps the result right however many pieces the
// output comes in.
BOOL Append(LPVOID context, LPCVOID data, DWORD size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    return TRUE;
}

// The bytes an object decodes to, against base (a path) for a patch.
std::string Decoded(const std::string& object, const char* base) {
    std::string result;
    DECOMPRESS_STREAM_HANDLE stream = nullptr;
    // A null base decodes a copy, which stands alone; a patch needs the path of the very file it
    // was made from. These checks are EXPECT and not ASSERT because gtest's ASSERT macros need a
    // function that returns void. After a failure the partial result still goes back, and the
    // caller's comparison fails too.
    EXPECT_TRUE(CreateDecompressStreamA(base, 1 << 30, &stream));
    EXPECT_TRUE(DecompressStreamWrite(stream, object.data(), static_cast<DWORD>(object.size()),
                                      Append, &result));
    EXPECT_TRUE(FinishDecompressStream(stream));
    CloseDecompressStream(stream);
    return result;
}

// gtest makes a new fixture object for each test, so each one has its own temporary folder and the
// same release names can be used again. Release only forms a path below that folder.
class ManifestDeltas : public ::testing::Test {
protected:
    fs::path Release(const std::string& name) { return fs::path(m_dir.Path()) / name; }
    void Write(const std::string& release, const std::string& name, const std::string& bytes) {
        m_dir.WriteFile(release + "/" + name, bytes);
    }

    tlg::test::TempDir m_dir;
};

TEST_F(ManifestDeltas, IndexAndObjectsGoBesideAManifestThatStaysAsItWas) {
    // Three days of a signature database; a program that never changes; a file too small to
    // compress; a file new on the third day.
    const std::string days[] = {HashLines(0, 3000), HashLines(200, 3300), HashLines(400, 3600)};
    // A program must have at least 1000 bytes or the tool refuses the release, so 5000 bytes keep
    // this one acceptable, and one repeated letter makes it compress well.
    const std::string program(5000, 'P');
    for (int day = 0; day < 3; ++day) {
        const std::string release = "day" + std::to_string(day);
        Write(release, "db/main.db", days[day]);
        Write(release, "tlg.exe", program);
        Write(release, "n.txt", "ab");
    }
    Write("day2", "new.txt", HashLines(0, 100));
    const fs::path day2 = Release("day2");
    // The baseline is taken before any index or object exists in the folder. Later runs must give
    // these same bytes although the folder has gained files of the tool's own.
    const FinishedRun plain = Tool({day2.string()});
    ASSERT_EQ(plain.status, 0) << plain.err;

    const fs::path indexPath = day2 / kDeltaIndexName;
    const fs::path ini = day2 / "tlgrep.ini";
    const FinishedRun made =
        Tool({"-o", ini.string(), "--delta-from", Release("day0").string(), "--delta-from",
              Release("day1").string(), "--delta-level", "3", day2.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(ReadFile(ini), plain.out) << "byte for byte the manifest without deltas";
    // The index is parsed back from the file beside the manifest, so what is checked below is what
    // was written and not what the tool reported.
    const auto index = ParseDeltaIndex(ReadFile(indexPath));
    ASSERT_TRUE(index);

    // The database: a copy and one patch from each earlier content, each smaller than the copy.
    const auto db = index->files.find("db\\main.db");
    // The index names files as the manifest does, with backslashes, although the file was written
    // as db/main.db.
    ASSERT_NE(db, index->files.end());
    EXPECT_EQ(db->second.digest, *Sha256(days[2].data(), days[2].size()));
    EXPECT_EQ(db->second.uSize, days[2].size());
    ASSERT_TRUE(db->second.copy);
    ASSERT_EQ(db->second.patches.size(), 2u);
    // Two digests are in play: the entry's digest is of the finished file, the copy's digest is of
    // the compressed object. The second one also gives the object's path below the release folder.
    const std::string copy = ReadFile(day2 / DeltaObjectPath(db->second.copy->digest));
    EXPECT_EQ(copy.size(), db->second.copy->uSize);
    EXPECT_EQ(*Sha256(copy.data(), copy.size()), db->second.copy->digest);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both databases, 3200 lines each.
    EXPECT_TRUE(Decoded(copy, nullptr) == days[2]);
    for (int day = 0; day < 2; ++day) {
        SCOPED_TRACE(day);
        const auto patch = db->second.patches.find(*Sha256(days[day].data(), days[day].size()));
        ASSERT_NE(patch, db->second.patches.end());
        EXPECT_LT(patch->second.uSize, db->second.copy->uSize);
        const std::string bytes = ReadFile(day2 / DeltaObjectPath(patch->second.digest));
        EXPECT_EQ(*Sha256(bytes.data(), bytes.size()), patch->second.digest);
        const std::string base = (Release("day" + std::to_string(day)) / "db/main.db").string();
        EXPECT_TRUE(Decoded(bytes, base.c_str()) == days[2]);
    }
    // The program compresses but has no earlier content of its own; the new file has a copy;
    // the two-byte file compresses to nothing smaller and is left out.
    ASSERT_TRUE(index->files.count("tlg.exe"));
    // All three days hold the same program, so there is no differing earlier content to patch from
    // and the entry has only its copy.
    EXPECT_TRUE(index->files.at("tlg.exe").patches.empty());
    EXPECT_TRUE(index->files.at("new.txt").copy);
    EXPECT_FALSE(index->files.count("n.txt"));
    EXPECT_EQ(index->files.size(), 3u);

    // Made again, the release lists neither the index nor its objects, and keeps its objects.
    const auto objects =
        std::distance(fs::directory_iterator(day2 / kDeltaObjectFolder), fs::directory_iterator());
    // This run names day 1 alone as an earlier release. The new index must then drop the patch
    // from day 0, while that patch's object stays in the folder, so the count of objects does not
    // change.
    const FinishedRun again = Tool({"-o", ini.string(), "--delta-from", Release("day1").string(),
                                    "--delta-level", "3", day2.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(ini), plain.out);
    EXPECT_EQ(Tool({day2.string()}).out, plain.out);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(day2 / kDeltaObjectFolder), fs::directory_iterator()),
        objects);
    EXPECT_EQ(ParseDeltaIndex(ReadFile(indexPath))->files.at("db\\main.db").patches.size(), 1u);
}

// At the default level (zstd's optimal parser, where the tool sets the compressor's jobs), the
// patch and the copy decode with the updater's decoder and with zstd's own command line.
TEST_F(ManifestDeltas, DefaultLevelObjectsDecodeHereAndWithZstd) {
    const std::string days[] = {HashLines(0, 3000), HashLines(150, 3200)};
    Write("day0", "main.db", days[0]);
    Write("day1", "main.db", days[1]);
    const fs::path day1 = Release("day1");
    // Without --delta-level the tool uses its default level, unlike the other tests here that make
    // deltas.
    const FinishedRun made = Tool({"-o", (day1 / "tlgrep.ini").string(), "--delta-from",
                                   Release("day0").string(), day1.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto index = ParseDeltaIndex(ReadFile(day1 / kDeltaIndexName));
    ASSERT_TRUE(index);
    const DeltaFile& db = index->files.at("main.db");
    ASSERT_TRUE(db.copy);
    ASSERT_EQ(db.patches.size(), 1u);
    const fs::path patch = day1 / DeltaObjectPath(db.patches.begin()->second.digest);
    const fs::path copy = day1 / DeltaObjectPath(db.copy->digest);
    const std::string base = (Release("day0") / "main.db").string();
    EXPECT_TRUE(Decoded(ReadFile(patch), base.c_str()) == days[1]);
    EXPECT_TRUE(Decoded(ReadFile(copy), nullptr) == days[1]);
    const fs::path out = fs::path(m_dir.Path()) / "zstd.db";
    // Both zstd runs write to the same output path, so -f is needed for the second to replace the
    // first one's file. The exit status matters there as well: had the second run written nothing,
    // the first result would still compare equal.
    const FinishedRun patched = tlg::test::RunToEnd(
        {"/usr/bin/zstd", "-q", "-d", "-f", "--patch-from=" + base, patch, "-o", out});
    EXPECT_EQ(patched.status, 0) << patched.err;
    EXPECT_TRUE(ReadFile(out) == days[1]);
    const FinishedRun copied =
        tlg::test::RunToEnd({"/usr/bin/zstd", "-q", "-d", "-f", copy, "-o", out});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_TRUE(ReadFile(out) == days[1]);
}

TEST_F(ManifestDeltas, TheSignatureCoversTheIndex) {
    Write("day0", "db/main.db", HashLines(0, 3000));
    Write("day1", "db/main.db", HashLines(100, 3100));
    const std::string key = (fs::path(m_dir.Path()) / "vendor.pem").string();
    const FinishedRun made = Tool({"--new-key", key, "--no-passphrase"});
    ASSERT_EQ(made.status, 0) << made.err;
    // The public key is printed as 64 hex digits, two for each of its 32 bytes.
    const auto publicKey = ReadHexBytes<32>(made.out.substr(0, 64));
    ASSERT_TRUE(publicKey);
    const fs::path day1 = Release("day1");
    // One run makes the deltas, the manifest and the signature. The signature holds the digest of
    // the index, so the index's bytes must be final before the signing.
    const FinishedRun signing =
        Tool({"-o", (day1 / "tlgrep.ini").string(), "--sign", key, "--serial", "1", "--valid-for",
              "1", "--delta-from", Release("day0").string(), "--delta-level", "1", day1.string()});
    ASSERT_EQ(signing.status, 0) << signing.err;
    const auto release = ReadSignatureFile(ReadFile(day1 / kSignatureFileName), {*publicKey});
    ASSERT_TRUE(release);
    const std::string index = ReadFile(day1 / kDeltaIndexName);
    ASSERT_TRUE(ParseDeltaIndex(index));
    EXPECT_EQ(release->indexDigest, Sha256(index.data(), index.size()));
    EXPECT_EQ(release->files.size(), 1u) << "the index and objects are no files of the release";
}

TEST_F(ManifestDeltas, ProgramsUnderAThousandBytesStopTheTool) {
    struct Case {
        const char* name;
        std::size_t size;
        bool taken;
    } cases[] = {
        {"setup.exe", 999, false}, {"setup.exe", 1000, true}, {"SETUP.EXE", 10, false},
        {"a.exe.txt", 10, false},  {"sub/x.Exe", 0, false},   {".exe", 10, false},
        {"exe.txt", 10, true},     {"a.ex", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.size));
        // The file of the case before must go, or a refused setup.exe would make the next case
        // fail as well. In the first round there is no folder yet, which remove_all accepts.
        fs::remove_all(Release("r"));
        Write("r", c.name, std::string(c.size, 'x'));
        const FinishedRun run = Tool({Release("r").string()});
        EXPECT_EQ(run.status, c.taken ? 0 : 1) << run.err;
        // A refusal leaves standard output empty, so a caller that redirects it gets no partial
        // manifest. The message gives the file's path on disk.
        if (!c.taken) {
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find((Release("r") / c.name).string() + ": is a program"),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST_F(ManifestDeltas, UsageErrors) {
    Write("r", "a.dll", "abc");
    const std::string folder = Release("r").string();
    const std::string out = (Release("r") / "tlgrep.ini").string();
    // The folder and its file are fine, so only the options can be at fault. Levels 0 and 20 are
    // out of range, "3x" has a character after the number, a level without an earlier release is
    // refused, and the last line ends before the option's value.
    const std::vector<std::vector<std::string>> usage = {
        {"--delta-from", folder, folder}, // no -o
        {"-o", out, "--delta-level", "3", folder},
        {"-o", out, "--delta-from", folder, "--delta-level", "0", folder},
        {"-o", out, "--delta-from", folder, "--delta-level", "20", folder},
        {"-o", out, "--delta-from", folder, "--delta-level", "3x", folder},
        {"-o", out, "--delta-from"},
    };
    for (const auto& args : usage) {
        const FinishedRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("usage: tlg-manifest"), std::string::npos);
    }
    const std::string missing = Release("gone").string();
    // A missing earlier release is a failure of the run, status 1, not a usage error, status 2.
    // Since the usage cases above use the same output path, the two checks for absent files cover
    // them too.
    const FinishedRun run = Tool({"-o", out, "--delta-from", missing, folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("earlier release " + missing), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(Release("r") / kDeltaIndexName));
}

} // namespace
