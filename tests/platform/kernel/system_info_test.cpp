/*
 * Checks the version call's size rule and the answers message boxes give without a user, by
 * default or through an installed presenter. The call log and the presenter outlast a single test,
 * so each message box test clears the log first, and the one that installs a presenter puts the
 * previous one back.
 */
#include "user/display/message_box_log.h"
#include "win32/message_box.h"
#include "win32/version.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, ReportsTheNtPlatformAtSixOrLater) {
    OSVERSIONINFOA info{};
    // The caller states the structure's size before the call; 148 is accepted, and 100 below is
    // refused as too small.
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 6u);
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(MessageBox, HeadlessTakesTheDefaultButton) {
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // no third button: the first
        {MB_RETRYCANCEL, IDRETRY},
    };
    plat::ui::clear_message_box_calls();
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr,
                              "B\xB3\xB9"
                              "d",
                              "Caption", c.type),
                  c.answer)
            << c.type;
    // Calls are logged in order, so entry 2 belongs to the plain MB_YESNO row.
    const auto calls = plat::ui::message_box_calls();
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_EQ(calls[0].text, "B\xB3\xB9"
                             "d");
    EXPECT_EQ(calls[2].answer, IDYES);
}

// Answers differently from the headless default for MB_YESNO, IDYES, so the result shows who
// answered.
int answer_no(HWND, const char*, const char*, UINT) {
    return IDNO;
}

TEST(MessageBox, AnInstalledPresenterAnswers) {
    plat::ui::clear_message_box_calls();
    const auto previous = plat::ui::set_message_box_presenter(answer_no);
    EXPECT_EQ(MessageBoxA(nullptr, "Proxy?", "TovoLiteGuard - Witamy", MB_YESNO), IDNO);
    plat::ui::set_message_box_presenter(previous);
    EXPECT_EQ(MessageBoxA(nullptr, "Proxy?", "TovoLiteGuard - Witamy", MB_YESNO), IDYES);
    const auto calls = plat::ui::message_box_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, "TovoLiteGuard - Witamy");
    EXPECT_EQ(calls[0].answer, IDNO);
}

} // namespace
