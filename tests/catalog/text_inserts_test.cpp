#include "catalog/message_catalog.h"
#include "catalog/text_inserts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TextInserts, ReplaceNumberedPlaceholders) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"The server %1 answered %2 for %3.", "The server host answered 404 for /x."},
        {"%2 before %1", "404 before host"},
        {"100%% sure, %1", "100% sure, host"},
        {"%4 has no insert", " has no insert"},
        {"a lone % and %x stay", "a lone % and %x stay"},
        {"ends with %", "ends with %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillText(c.pattern, {"host", "404", "/x"}), c.text) << c.pattern;
    // An insert is taken as it stands, even when it looks like a placeholder.
    EXPECT_EQ(FillText("file %1", {"%2"}), "file %2");
}

// Every text with inserts carries the same placeholders in both languages, so a translation
// never drops or invents what the program fills in.
TEST(TextInserts, BothLanguagesOfATextTakeTheSameInserts) {
    const auto placeholders = [](const char* text) {
        std::multiset<char> found;
        for (const char* p = text; p[0] && p[1]; ++p)
            if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') found.insert(p[1]);
        return found;
    };
    for (const MessageCatalogRow* row = MessageCatalog; row->iNumber != -1; ++row) {
        ASSERT_NE(row->pTexts[0], nullptr) << row->iNumber;
        ASSERT_NE(row->pTexts[1], nullptr) << row->iNumber;
        EXPECT_EQ(placeholders(row->pTexts[0]), placeholders(row->pTexts[1])) << row->iNumber;
    }
}

TEST(TextInserts, CatalogTextsInTheLanguageOfTheRun) {
    const int saved = g_iLang;
    g_iLang = 1;
    EXPECT_EQ(GetTextWith(kTextCauseHttpStatus, {"updates.example", "503", "/x/tlgrep.ini"}),
              "The server updates.example answered 503 for /x/tlgrep.ini.");
    g_iLang = 0;
    EXPECT_EQ(GetTextWith(kTextCauseNoAnswer, {"updates.example"}),
              "updates.example nie odpowiada.");
    g_iLang = saved;
}

} // namespace
