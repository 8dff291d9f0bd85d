#include "catalog/message_catalog.h"

#include "win32/message_box.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

class MessageCatalogTest : public ::testing::Test {
protected:
    void TearDown() override { g_iLang = 0; }
};

TEST_F(MessageCatalogTest, AnswersInTheLanguageOfTheProcess) {
    struct Case {
        int language;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "Przerwij"},
        {1, 2, "Stop"},
        {2, 2, ""},
        {3, 9, ""},
        {4, 2, "Przerwij"},  // out of range counts as Polish
        {-1, 2, "Przerwij"}, // taken as unsigned, so also out of range
        {0, 8, "Pobieranie "},
        {1, 8, "Downloading "},
        {0, 7,
         "B\xB3\xB9"
         "d"},
        {0, 15, "Post\xEAp aktualizacji"},
        {1, 15, "Update progress"},
        {1, 4, "Update progress"},
        {1, 16, "Downloading system libraries..."},
        {0, 30, "Podpisy aktualizacji nie s\xB9 sprawdzone od %1."},
        {1, 31, "Update signatures have never been verified."},
    };
    for (const Case& c : cases) {
        g_iLang = c.language;
        const char* text = GetText(c.number);
        ASSERT_NE(text, nullptr) << c.language << "/" << c.number;
        EXPECT_EQ(std::string(text), c.text) << c.language << "/" << c.number;
    }
}

TEST_F(MessageCatalogTest, UnknownNumbersGiveNone) {
    for (int number : {17, -1, 1000})
        EXPECT_EQ(GetText(number), nullptr) << number;
    // LookupText has no fallback: language 4 gives null here, while GetText answers it in Polish.
    EXPECT_EQ(LookupText(4, 1), nullptr);
}

TEST_F(MessageCatalogTest, EveryNumberTheProgramAsksForHasATextInBothLanguages) {
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 30, 31, 32, 40, 41, 42}) {
        for (unsigned language : {0u, 1u}) {
            const char* text = LookupText(language, number);
            ASSERT_NE(text, nullptr) << number;
            EXPECT_NE(std::string(text), "") << number;
        }
    }
}

TEST(MessageCatalogTable, RowsAscendAndEndWithMinusOne) {
    int previous = -1;
    const MessageCatalogRow* row = MessageCatalog;
    for (; row->iNumber != -1; ++row) {
        EXPECT_GT(row->iNumber, previous);
        previous = row->iNumber;
    }
    for (const char* text : row->pTexts)
        EXPECT_EQ(text, nullptr);
}

// Message boxes name their buttons from the catalog in the system's language, whatever the
// language of the program's own texts; the answer a box takes without a user shows its name.
TEST_F(MessageCatalogTest, MessageBoxButtonsSpeakTheSystemsLanguage) {
    struct Case {
        const char* locale;
        UINT type;
        const char* answer;
    };
    const Case cases[] = {
        {"pl_PL.UTF-8", MB_YESNO, "(Tak)"},
        {"pl_PL.UTF-8", MB_YESNO | MB_DEFBUTTON2, "(Nie)"},
        {"pl_PL.UTF-8", MB_OKCANCEL | MB_DEFBUTTON2, "(Anuluj)"},
        {"pl_PL.UTF-8", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
         "(Pon\xC3\xB3w pr\xC3\xB3"
         "b\xC4\x99)"},
        {"pl_PL.UTF-8", MB_OK, "(OK)"},
        {"en_GB.UTF-8", MB_YESNO, "(Yes)"},
        {"C", MB_OKCANCEL | MB_DEFBUTTON2, "(Cancel)"},
    };
    setenv("TLG_DISPLAY", "headless", 1);
    g_iLang = 1; // English texts: the buttons follow the system all the same
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        testing::internal::CaptureStderr();
        MessageBoxA(nullptr, "Czy u\xBFy\xE6 serwera proxy?", "", c.type);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(c.answer), std::string::npos) << c.locale << ": " << shown;
    }
    unsetenv("LC_ALL");
}

} // namespace
