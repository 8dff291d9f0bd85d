/*
 * Checks the conversion between UTF-8 and Windows-1250: Polish letters, single bytes there and
 * back, and input that has no form in the code page. The direction into the code page writes its
 * text through the second argument and reports a loss by returning false.
 */
#include "text/cp1250.h"

#include <gtest/gtest.h>

using namespace plat::text;

TEST(Cp1250, PolishLettersConvertBothWays) {
    // "Błąd", "Użytkownik", "Hasło" as the code page holds them.
    const std::string cp = "B\xB3\xB9"
                           "d U\xBF"
                           "ytkownik Has\xB3o \xA3\xA5\x8C\x8F\xAF\xD1\xC6\xCA\xD3";
    const std::string utf8 = "Błąd Użytkownik Hasło ŁĄŚŹŻŃĆĘÓ";
    EXPECT_EQ(utf8_from_cp1250(cp), utf8);
    std::string back;
    EXPECT_TRUE(cp1250_from_utf8(utf8, back));
    EXPECT_EQ(back, cp);
}

TEST(Cp1250, EveryByteSurvivesARoundTrip) {
    // Windows-1250 leaves a few bytes such as 0x81 unassigned; they must come back unchanged too.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        std::string back;
        EXPECT_TRUE(cp1250_from_utf8(utf8_from_cp1250(one), back)) << b;
        EXPECT_EQ(back, one) << b;
    }
}

TEST(Cp1250, CharactersWithoutAFormBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* cp;
    };
    // A broken sequence gives one mark, not one per byte: C0 AF is two bytes and becomes a single
    // "?".
    const Case cases[] = {
        {"日本", "??"}, // outside the code page
        {"a\xFF"
         "b",
         "a?b"},           // not UTF-8
        {"\xC3", "?"},     // cut sequence
        {"\xC0\xAF", "?"}, // overlong form
        {"€", "\x80"},
    };
    for (const auto& c : cases) {
        std::string out;
        cp1250_from_utf8(c.utf8, out);
        EXPECT_EQ(out, c.cp) << c.utf8;
    }
    std::string out;
    EXPECT_FALSE(cp1250_from_utf8("日", out));
}
