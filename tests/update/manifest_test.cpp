/*
 * Pins down the manifest's text format and the rules for server URLs. NextManifestLine cuts a
 * buffer into lines while moving a position, and ParseManifestLine turns one line into a name,
 * size and checksum or refuses it. SplitServerUrl and AppendUrlPart then give the host and the
 * path to request. The tables also hold the odd results, such as the size of an entry that names
 * none, so a stricter or looser parser fails here.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls NextManifestLine until the position reaches the end, so it ends only if each call moves
// pos forward.
std::vector<std::string> Lines(std::string_view manifest) {
    std::vector<std::string> lines;
    int pos = 0;
    const int n = static_cast<int>(manifest.size());
    while (pos < n)
        lines.emplace_back(NextManifestLine(manifest.data(), n, pos));
    return lines;
}

// A refused line is reported as a failure, yet an empty entry is returned, so the caller's field
// checks still run without dereferencing an empty optional.
ManifestEntry Parse(std::string_view line) {
    const auto entry = ParseManifestLine(line);
    EXPECT_TRUE(entry) << line;
    return entry.value_or(ManifestEntry{});
}

} // namespace

TEST(ManifestLines, SeparatorRunsCountAsOne) {
    struct Case {
        std::string manifest;
        std::vector<std::string> lines;
    };
    // Any mix of CR and LF in a row ends one line, so blank lines in the middle vanish. A run at
    // the very start ends an empty first line, which is why "\n\r\n" gives one empty line while an
    // empty manifest gives none.
    const Case cases[] = {
        {"a.dll;3;310705", {"a.dll;3;310705"}},
        {"a.dll;3;310705\r\n", {"a.dll;3;310705"}},
        {"a;1;2\r\n\r\n\nb;3;4", {"a;1;2", "b;3;4"}},
        {"\r\na;1;2", {"", "a;1;2"}},
        {"\n\r\n", {""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.manifest), c.lines) << c.manifest;
}

TEST(ManifestLines, PositionMovesPastTheSeparators) {
    const std::string manifest = "a.dll;3;310705\r\nb\n";
    int pos = 0;
    EXPECT_EQ(NextManifestLine(manifest.data(), 18, pos), "a.dll;3;310705");
    // The first line has 14 bytes, and CR and LF bring the position to 16, where "b" starts.
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(NextManifestLine(manifest.data(), 18, pos), "b");
    EXPECT_EQ(pos, 18);

    // A position past the end is pulled back to the size, so a loop on pos < n ends.
    pos = 40; // outside the manifest
    EXPECT_EQ(NextManifestLine(manifest.data(), 18, pos), "");
    EXPECT_EQ(pos, 18);
}

TEST(ManifestEntries, FieldsFollowTheByteFormat) {
    struct Case {
        const char* line;
        const char* name;
        int size;
        int checksum;
    };
    // After the first semicolon the size is a run of digits, any one byte ends it, and the
    // checksum is the next run. In "e.dat;+5;7" the plus sign ends an empty size, which counts as
    // 0, and 5 becomes the checksum. Without any semicolon the size is 30720000.
    const Case cases[] = {
        {"a.dll;3;310705", "a.dll", 3, 310705},
        {"b.dat;12x34", "b.dat", 12, 34},
        {"c.dat;12", "c.dat", 12, 0},
        {"d.dat", "d.dat", 30720000, 0},
        {"e.dat;+5;7", "e.dat", 0, 5},
        {"f.dat; 5;7", "f.dat", 0, 5},
        {"g.dat;;", "g.dat", 0, 0},
        {"h.dat;4;9 trailing;text", "h.dat", 4, 9},
        {"sub\\i.dll;0012;007", "sub\\i.dll", 12, 7},
        {";5;6", "", 5, 6},
        {"", "", 30720000, 0},
        {"j.dat;2147483647;511999", "j.dat", 2147483647, 511999},
    };
    for (const auto& c : cases) {
        const ManifestEntry e = Parse(c.line);
        EXPECT_EQ(e.strName, c.name) << c.line;
        EXPECT_EQ(e.iSize, c.size) << c.line;
        EXPECT_EQ(e.iChecksum, c.checksum) << c.line;
    }
}

TEST(ManifestEntries, LineEndsAtAZeroByte) {
    // The explicit length keeps the bytes after the zero in the view; ";3;4" must still go unread,
    // so the size is that of a line without a semicolon.
    const ManifestEntry e = Parse(std::string_view("k.dll\0x;3;4", 11));
    EXPECT_EQ(e.strName, "k.dll");
    EXPECT_EQ(e.iSize, 30720000);
}

TEST(ManifestEntries, LimitsOfTheFormat) {
    const std::string name(2000, 'n');
    const std::string digits99(99, '1');
    struct Case {
        std::string line;
        bool accepted;
    };
    // The 2,000-byte name and ";1;" take 2,003 bytes, so 24 checksum digits just fit. 2147483648
    // is one above the largest 32-bit int, and 4294967299 would pass as 3 if the value wrapped at
    // 32 bits.
    const Case cases[] = {
        // The meaningful part may fill the 2,027-byte line, not more.
        {std::string(2027, 'n'), true},
        {std::string(2028, 'n'), false},
        {name + ";1;" + std::string(24, '0'), true}, // checksum digits end at byte 2,027
        {name + ";1;" + std::string(25, '0'), false},
        {name + ";1;2" + std::string(5000, ' '), true}, // ignored bytes do not count
        {std::string(3000, 'n') + ";1;2", false},
        // Digit runs: up to 99 digits, values up to what an int holds.
        {"a;" + std::string(98, '0') + "7;1", true},
        {"a;" + std::string(99, '0') + "7;1", false},
        {"a;1;" + std::string(100, '0'), false},
        {"a;" + digits99 + ";1", false},
        {"a;2147483648;1", false},
        {"a;1;4294967299", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseManifestLine(c.line).has_value(), c.accepted)
            << c.line.size() << " bytes: " << c.line.substr(0, 40);
    }
    // The 98 zeros and the 7 make the longest run allowed, and its last digit still counts.
    EXPECT_EQ(ParseManifestLine("a;" + std::string(98, '0') + "7;1")->iSize, 7);
}

TEST(ServerUrls, SplitIntoHostAndPath) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        const char* manifest;
        int secure = 0;
    };
    // One trailing slash is dropped from the path, so "/x//" becomes "/x/". A URL without a path
    // gives a manifest path without a leading slash, and a text that starts with a slash is taken
    // whole as the host.
    const Case cases[] = {
        {"http://host/download/TovoLiteGuard2007/", "host", "/download/TovoLiteGuard2007",
         "/download/TovoLiteGuard2007/tlgrep.ini"},
        {"http://host/x//", "host", "/x/", "/x/tlgrep.ini"},
        {"http://host", "host", "", "tlgrep.ini"},
        {"host/dl/x/", "host", "/dl/x", "/dl/x/tlgrep.ini"},
        {"http://host:8080/a", "host:8080", "/a", "/a/tlgrep.ini"},
        {"/x/y", "/x/y", "", "tlgrep.ini"},
        {"http://", "", "", "tlgrep.ini"},
        {"https://host/x//", "host", "/x/", "/x/tlgrep.ini", 1},
        {"https://host:8443", "host:8443", "", "tlgrep.ini", 1},
        // Only the lower-case schemes are known; anything else is taken as the host.
        {"HTTPS://host/x", "HTTPS:", "//host/x", "//host/x/tlgrep.ini"},
    };
    for (const auto& c : cases) {
        const auto server = SplitServerUrl(c.url);
        ASSERT_TRUE(server) << c.url;
        EXPECT_EQ(server->bSecure, c.secure) << c.url;
        EXPECT_EQ(server->strHost, c.host) << c.url;
        EXPECT_EQ(server->strPath, c.path) << c.url;
        EXPECT_EQ(AppendUrlPart(server->strPath, "tlgrep.ini"), c.manifest) << c.url;
    }
}

TEST(ServerUrls, NothingToDoForEmptyOrLocalUrls) {
    EXPECT_FALSE(SplitServerUrl(""));
    EXPECT_FALSE(SplitServerUrl("http://127.0.0.1/x/"));
    EXPECT_FALSE(SplitServerUrl("http://host/127.0.0.1"));
    EXPECT_FALSE(SplitServerUrl("https://127.0.0.1/x/"));
    EXPECT_TRUE(SplitServerUrl("http://127.0.0.2/x/"));
}

TEST(ServerUrls, AppendUrlPartAddsOneSlash) {
    // An empty base gets no slash, one that ends in a slash gets no second, and backslashes in the
    // part stay as they are.
    EXPECT_EQ(AppendUrlPart("", "tlgrep.ini"), "tlgrep.ini");
    EXPECT_EQ(AppendUrlPart("/x/", "a.dll"), "/x/a.dll");
    EXPECT_EQ(AppendUrlPart("/x", "a.dll"), "/x/a.dll");
    EXPECT_EQ(AppendUrlPart("/x", "sub\\a.dll"), "/x/sub\\a.dll");
}
