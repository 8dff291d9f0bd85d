#include "framework/win_app.h"
#include "win32/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's one application object, as a program defines it.
class TestApp : public CWinApp {
public:
    int starts = 0;
    std::string arguments;
    BOOL InitInstance() override {
        ++starts;
        arguments = m_lpCmdLine;
        return FALSE; // end at once, as the updater's start-up always does
    }
    int ExitInstance() override { return 7; }
} theApp;

} // namespace

TEST(WinApp, StartUpRunsTheApplicationAndFalseEndsIt) {
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_EQ(AfxWinMain(), 7);
    EXPECT_EQ(theApp.starts, 1);
    // The command line without the program's own name: what follows it in the full line.
    const std::string full = GetCommandLineA();
    ASSERT_GE(full.size(), theApp.arguments.size());
    EXPECT_EQ(full.substr(full.size() - theApp.arguments.size()), theApp.arguments);
    EXPECT_NE(full.find("framework_win_app_test"), std::string::npos);
    EXPECT_EQ(theApp.arguments.find("framework_win_app_test"), std::string::npos);
}
