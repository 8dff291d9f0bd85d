// The delta index: its exact text, that reading gives back what was written, and what the
// reader refuses.
#include "update/delta_index.h"
#include "update/hex_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A digest whose bytes all equal fill, so one number tells digests apart and also gives their
// order: a smaller fill sorts first.
Sha256Digest Digest(unsigned char fill) {
    Sha256Digest digest;
    digest.fill(fill);
    return digest;
}

std::string Hex(unsigned char fill) {
    return HexText(Digest(fill));
}

// Covers two shapes of a file entry: one with a whole copy and two patches, and one of size 0 with
// neither. It has to change in step with kSampleText, because the test below compares the two in
// both directions.
DeltaIndex SampleIndex() {
    DeltaIndex index;
    DeltaFile db{Digest(0x11), 120000000, DeltaObject{Digest(0x22), 30000000}, {}};
    db.patches.emplace(Digest(0x01), DeltaObject{Digest(0x33), 41000});
    // 0x7FFFFFFF is 2147483647, the largest size the reader takes; the cases below show 2147483648
    // refused.
    db.patches.emplace(Digest(0x02), DeltaObject{Digest(0x44), 0x7FFFFFFF});
    index.files.emplace("db\\main sig.db", db);
    index.files.emplace("tlg.exe", DeltaFile{Digest(0x55), 0, std::nullopt, {}});
    return index;
}

// Files stand in rising order of name. Under a file, the copy line comes before the patch lines,
// which rise by the digest they start from. The name ends its line, so the blank in "main sig.db"
// needs no quoting.
const std::string kSampleText = "tlg-delta-index 1\n"
                                "file " +
                                Hex(0x11) +
                                " 120000000 db\\main sig.db\n"
                                "copy " +
                                Hex(0x22) +
                                " 30000000\n"
                                "patch " +
                                Hex(0x01) + " " + Hex(0x33) +
                                " 41000\n"
                                "patch " +
                                Hex(0x02) + " " + Hex(0x44) +
                                " 2147483647\n"
                                "file " +
                                Hex(0x55) + " 0 tlg.exe\n";

TEST(DeltaIndex, TheTextIsTheDocumentedOneAndReadsBack) {
    EXPECT_EQ(FormatDeltaIndex(SampleIndex()), kSampleText);
    const auto read = ParseDeltaIndex(kSampleText);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, SampleIndex());
    // The header line alone is a valid index of no files.
    EXPECT_EQ(ParseDeltaIndex("tlg-delta-index 1\n"), DeltaIndex{});
    EXPECT_EQ(DeltaObjectPath(Digest(0xAB)), "objects/" + Hex(0xAB));
}

// The cases are put together from a few good lines, and the last check accepts those lines in
// their right order. A refusal therefore comes from what a case spoils, not from its building
// blocks.
TEST(DeltaIndex, TheReaderTakesOneSpellingOnly) {
    const std::string file = "file " + Hex(0x11) + " 10 a.dll\n";
    const std::string copy = "copy " + Hex(0x22) + " 5\n";
    const std::string patchA = "patch " + Hex(0x01) + " " + Hex(0x33) + " 4\n";
    const std::string patchB = "patch " + Hex(0x02) + " " + Hex(0x44) + " 4\n";
    std::string upper = file;
    // Index 5 is the first digit of the digest, right after "file ". 'A' is a hex digit too, so
    // the letter's case is the only thing wrong with the line.
    upper[5] = 'A';
    const std::string head = "tlg-delta-index 1\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"no header", file},
        {"another version", "tlg-delta-index 2\n" + file},
        {"no line feed at the end", head + file.substr(0, file.size() - 1)},
        {"CR LF", "tlg-delta-index 1\r\n" + file},
        {"upper-case digest", head + upper},
        {"short digest", head + "file " + Hex(0x11).substr(1) + " 10 a.dll\n"},
        {"leading zero size", head + "file " + Hex(0x11) + " 010 a.dll\n"},
        {"size past 2^31 - 1", head + "file " + Hex(0x11) + " 2147483648 a.dll\n"},
        {"signed size", head + "file " + Hex(0x11) + " +10 a.dll\n"},
        {"two blanks", head + "file " + Hex(0x11) + "  10 a.dll\n"},
        {"no name", head + "file " + Hex(0x11) + " 10 \n"},
        {"name the updater refuses", head + "file " + Hex(0x11) + " 10 ..\\a.dll\n"},
        {"name twice", head + file + file},
        {"names falling", head + "file " + Hex(0x11) + " 10 b.dll\n" + file},
        {"copy before any file", head + copy + file},
        {"two copies", head + file + copy + copy},
        {"copy after a patch", head + file + patchA + copy},
        {"patches falling", head + file + patchB + patchA},
        {"patch twice", head + file + patchA + patchA},
        {"patch from the file itself",
         head + file + "patch " + Hex(0x11) + " " + Hex(0x33) + " 4\n"},
        {"object size with text after it", head + file + "copy " + Hex(0x22) + " 5 x\n"},
        {"unknown line", head + file + "note hello\n"},
        {"empty line", head + file + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ParseDeltaIndex(c.text));
    }
    EXPECT_TRUE(ParseDeltaIndex(head + file + copy + patchA + patchB)); // the cases' good form
}

TEST(DeltaIndex, TheReaderHoldsToItsLimits) {
    std::string patches;
    // Runs one past the limit, which gives kMaxPatchesPerFile + 1 lines. Writing i into the last
    // byte keeps the base digests distinct and rising, as the reader demands; this holds while the
    // limit stays below 256.
    for (std::size_t i = 0; i <= kMaxPatchesPerFile; ++i) {
        Sha256Digest base = Digest(0x01);
        base[31] = static_cast<unsigned char>(i);
        patches += "patch " + HexText(base) + " " + Hex(0x33) + " 4\n";
    }
    const std::string file = "tlg-delta-index 1\nfile " + Hex(0x99) + " 10 a.dll\n";
    // The lines are equally long, so the division is exact. Cutting oneLine bytes drops just the
    // last patch, which leaves the limit itself and a text that still ends in a line feed.
    const std::size_t oneLine = patches.size() / (kMaxPatchesPerFile + 1);
    EXPECT_TRUE(ParseDeltaIndex(file + patches.substr(0, patches.size() - oneLine)));
    EXPECT_FALSE(ParseDeltaIndex(file + patches));
    EXPECT_FALSE(ParseDeltaIndex(kSampleText + std::string(kMaxDeltaIndexBytes, 'x')));
}

} // namespace
