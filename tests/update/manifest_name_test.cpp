/*
 * Checks which file names IsSafeManifestName accepts, using one table of names and expected
 * verdicts. Relative paths with either kind of slash pass; roots, drive letters, empty components,
 * wildcards and control characters do not. Names are judged byte by byte, so a byte above 0x7F
 * passes if Windows-1250 has a character for it.
 */
#include "update/manifest_name.h"

#include <gtest/gtest.h>

TEST(ManifestName, PlainRelativePathsOnly) {
    struct Case {
        // Null is a legal argument and must give a refusal, like the empty name.
        const char* name;
        bool safe;
    };
    // Dots are refused only where they make up or end a component: "a..b" and ".hidden" pass,
    // "..." and "a.dll." do not.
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
        {"a\x7F", false}, // DEL
        // The bytes Windows-1250 has no character for; their neighbours are characters.
        {"a\x81", false},
        {"a\x83", false},
        {"a\x88", false},
        {"a\x90", false},
        {"a\x98", false},
        {"\x80\x82\x84\x89\x91\x99\x9F\xA0\xFF", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeManifestName(c.name), c.safe) << (c.name ? c.name : "(null)");
}
