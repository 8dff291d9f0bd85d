/*
 * Checks which manifest names are accepted as plain paths below the current folder, with a table
 * of names and verdicts.
 */
#include "update/manifest_name.h"

#include <gtest/gtest.h>

TEST(ManifestName, PlainRelativePathsOnly) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Each part between slashes is judged alone, so "a..b" passes while "sub/../a.dll" fails
    // although it would stay inside. Windows drops dots and blanks at the end of a part, which
    // would turn ".. " into "..", so such parts are refused. A colon could name a drive or a
    // stream.
    const Case cases[] = {
        {"a.dll", true},
        {"sub\\dir\\b.dat", true},
        {"sub/b.dat", true},
        {"\xB3\xB9"
         "ka.txt",
         true}, // Windows-1250 letters
        {"a b.dll", true},
        {".hidden", true},
        {"a..b", true},
        {nullptr, false},
        {"", false},
        {"\\a.dll", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\a", false},
        {"C:a.dll", false},
        {"C:\\a.dll", false},
        {"a.dll:stream", false},
        {"..", false},
        {"..\\a.dll", false},
        {"sub\\..\\..\\a.dll", false},
        {"sub/../a.dll", false},
        {".", false},
        {"sub\\.\\a.dll", false},
        {"...", false},
        {".. \\a.dll", false},
        {"a.dll.", false},
        {"a.dll ", false},
        {"sub\\\\a.dll", false},
        {"sub\\", false},
        {"a\tb", false},
        {"a\x1F", false},
        {"a*.dll", false},
        {"a?.dll", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeManifestName(c.name), c.safe) << (c.name ? c.name : "(null)");
}
