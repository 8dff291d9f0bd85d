// The pieces of the start-up sequence: the language rule, the instance name and the guard,
// the command-line switches, the write test and the first run's proxy question.
#include "app/command_switches.h"
#include "app/first_run.h"
#include "app/folder_write_check.h"
#include "app/language_choice.h"
#include "app/proxy_switch.h"
#include "app/single_instance_guard.h"
#include "app/usage.h"
#include "res/resource_ids.h"
#include "tests/support/file_bytes.h"
#include "tests/support/permission_rules.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/windows_path.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/input.h"
#include "win32/dialog.h"
#include "win32/synch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tlg::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    return tlg::test::ReadFile(path);
}

// In the file's text iLang=1 wins over iLang=0, and only when neither occurs does the system
// language decide: 1045 is Polish and gives 0, 1033 is US English and gives 1. So "iLang=10"
// counts as English because it contains "iLang=1", while "iLang=2" matches neither and leaves 1033
// to give 1.
TEST(LanguageChoice, SystemLanguageUnlessTheConfigurationSaysOtherwise) {
    const struct {
        LANGID system;
        const char* config; // null: no file
        int language;
    } cases[] = {
        {1045, nullptr, 0},
        {1033, nullptr, 1},
        {1045, "[TovoLiteGuard]\r\niLang=1\r\n", 1},
        {1033, "bDesktop=0\r\niLang=0", 0},
        {1045, "iLang=1\r\niLang=0", 1}, // both: English
        {1045, "iLang=10", 1},
        {1033, "iLang=2", 1},
        {1045, "ProxyAdres=xiLang=1", 1}, // a plain search, inside any line
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLanguage(c.system, c.config), c.language)
            << c.system << " " << (c.config ? c.config : "(none)");
}

// The rule as the start-up applies it: the system's language from the locale variables, the
// configuration file of the current directory.
TEST(LanguageChoice, TakesTheLocaleAndTheFileOfTheCurrentDirectory) {
    // LC_MESSAGES ranks between LC_ALL and LANG in POSIX, so a value inherited from the
    // environment would hide LANG once LC_ALL is unset.
    const ScratchFolder scratch;
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
    EXPECT_EQ(LanguageOfThisRun(), 0);
    std::ofstream("TovoLiteGuard.cfg") << "iLang=1";
    EXPECT_EQ(LanguageOfThisRun(), 1);
    ::unsetenv("LC_ALL");
    std::ofstream("TovoLiteGuard.cfg") << "iLang=0";
    EXPECT_EQ(LanguageOfThisRun(), 0);
    fs::remove("TovoLiteGuard.cfg");
    EXPECT_EQ(LanguageOfThisRun(), 1);
    ::setenv("LANG", "pl_PL", 1);
    EXPECT_EQ(LanguageOfThisRun(), 0);
    ::unsetenv("LANG");
}

TEST(InstanceName, CapitalLettersOfTheModulePathAndUnderscores) {
    // Each byte gives one character: letters become capitals, and the colon, backslash, dot,
    // space, hyphen and digit here become underscores. "x1.exe" thus ends as "X__EXE", and in the
    // third row the colon, backslash, two non-ASCII bytes and space make five underscores in a
    // row.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Tools\\x1.exe", "TOVOLITEGUARD:C__TOOLS_X__EXE"},
        {"Z:\\opt\\TLG\\tlgupd.exe", "TOVOLITEGUARD:Z__OPT_TLG_TLGUPD_EXE"},
        {"Z:\\\xB9\xA5 b-c", "TOVOLITEGUARD:Z_____B_C"},
        {"", "TOVOLITEGUARD:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeInstanceName(c.path), c.name) << c.path;
}

// The name belongs to the program's folder; two starts of one file exclude each other.
TEST(SingleInstance, TheNameIsTheFoldersAndHeldUntilReleased) {
    const ScratchFolder scratch;
    SingleInstanceGuard first;
    first.DetectOsClass();
    EXPECT_EQ(first.iOsClass, 3); // the layer presents itself as NT 6.2
    const std::string folder = tlg::test::WindowsPath(scratch.work());
    const std::string program = folder + "\\tovoliteguardupdater.exe";
    const std::string name = first.SystemName(program);
    EXPECT_EQ(name, "Folder\\" + folder + "\\" + MakeInstanceName(program.c_str()));
    EXPECT_EQ(first.SystemName("Z:\\" + std::string(2000, 'A')).size(), 1023u);
    EXPECT_NE(first.SystemName(folder + "\\tlgupd.exe"), name);

    EXPECT_EQ(first.IsRunning(name.c_str()), 0);
    EXPECT_EQ(first.Claim(name.c_str()), 0);
    EXPECT_NE(first.hMutex, nullptr);

    // A second start of the same file sees the name held; had it passed that test at the
    // same instant, its claim reports the name as taken and keeps no handle.
    SingleInstanceGuard second;
    EXPECT_EQ(second.IsRunning(name.c_str()), 1);
    EXPECT_EQ(second.Claim(name.c_str()), 183);
    EXPECT_EQ(second.hMutex, nullptr);

    first.Release();
    EXPECT_EQ(first.hMutex, nullptr);
    EXPECT_EQ(second.IsRunning(name.c_str()), 0);
    {
        SingleInstanceGuard scoped;
        EXPECT_EQ(scoped.Claim(name.c_str()), 0);
    }
    EXPECT_EQ(second.IsRunning(name.c_str()), 0) << "the guard releases the name when it goes";
}

TEST(CommandSwitches, FoundAnywhereWithoutRegardToCase) {
    const struct {
        const char* line;
        bool noCopy, startup, proxy;
    } cases[] = {
        {"", false, false, false},
        {"/nocopy", true, false, false},
        {"/STARTUP", false, true, false},
        {"/NoCopy /StartUp", true, true, false},
        {"x/startupx", false, true, false},
        {"-nocopy /start", false, false, false},
        {"/PROXY", false, false, true},
        {"--Proxy", false, false, true},
        {"/startup x/proxyx", false, true, true},
    };
    for (const auto& c : cases) {
        const CommandSwitches switches = ReadCommandSwitches(c.line);
        EXPECT_EQ(switches.bNoCopy, c.noCopy) << c.line;
        EXPECT_EQ(switches.bStartup, c.startup) << c.line;
        EXPECT_EQ(switches.bProxy, c.proxy) << c.line;
    }
}

TEST(CommandOption, TheFirstWordWithADashDecides) {
    const struct {
        const char* line;
        CommandRequest request;
        const char* word;
    } cases[] = {
        {"", CommandRequest::run, ""},
        {"/nocopy /startup", CommandRequest::run, ""},
        {"--proxy", CommandRequest::run, ""},
        {"--PROXY /startup", CommandRequest::run, ""},
        {"-h", CommandRequest::help, "-h"},
        {"/startup --help", CommandRequest::help, "--help"},
        {"-V", CommandRequest::version, "-V"},
        {"--version -x", CommandRequest::version, "--version"},
        {"-v", CommandRequest::refused, "-v"}, // options are case-sensitive
        {"--HELP", CommandRequest::refused, "--HELP"},
        {"--proxy=x", CommandRequest::refused, "--proxy=x"},
        {"/nocopy -", CommandRequest::refused, "-"},
        {"\"-x y\" --help", CommandRequest::refused, "-x y"},
        {"\"/x -h\"", CommandRequest::run, ""}, // a quoted word holding a dash
    };
    for (const auto& c : cases) {
        const CommandOption option = ReadCommandOption(c.line);
        EXPECT_EQ(option.request, c.request) << c.line;
        EXPECT_EQ(option.word, c.word) << c.line;
    }
}

// The usage is the manual's: its synopsis lines, and a line for every option the manual
// describes.
TEST(Usage, SaysWhatTheManualSays) {
    const std::string manual = ReadText(TLG_UPDATER_MANUAL);
    const auto section = [&](const char* heading) {
        const std::size_t start = manual.find(heading);
        return manual.substr(start, manual.find("\n# ", start + 1) - start);
    };
    const auto plain = [](std::string text) {
        std::erase(text, '*');
        return text;
    };
    const std::string usage = UsageText();
    std::istringstream synopsis(plain(section("# SYNOPSIS")));
    int lines = 0;
    for (std::string line; std::getline(synopsis, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++lines;
        EXPECT_NE(usage.find(" " + line + "\n"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 3);
    std::istringstream options(plain(section("# OPTIONS")));
    int described = 0;
    for (std::string line; std::getline(options, line);) {
        if (line.empty() || (line[0] != '/' && line[0] != '-')) continue;
        ++described;
        EXPECT_NE(usage.find("  " + line + " "), std::string::npos) << line;
    }
    EXPECT_EQ(described, 5);
}

TEST(WriteTest, WritesAndDeletesAScratchFileWhereItCan) {
    const ScratchFolder scratch;
    // An empty folder name means the current directory; the last check of this test moves into the
    // locked folder to show it.
    EXPECT_EQ(CanWriteHere(""), 1);
    EXPECT_EQ(CanWriteHere(tlg::test::WindowsPath(scratch.work()).c_str()), 1);
    EXPECT_TRUE(fs::is_empty(scratch.work())) << "the scratch file is deleted again";

    const fs::path locked = scratch.root() / "locked";
    fs::create_directory(locked);
    // Has to be made while the folder is still writable; the permissions set next leave the owner
    // only reading and searching.
    std::ofstream(locked / "a$$$$.$$$") << "left by an earlier start";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const PermissionsApply permissions;
    EXPECT_EQ(CanWriteHere(tlg::test::WindowsPath(locked).c_str()), 0)
        << "a scratch file already there is no proof";
    fs::current_path(locked);
    EXPECT_EQ(CanWriteHere(""), 0);
}

// The first run's question, answered through the message box presenter; the proxy dialog
// driven through a timer of the thread, which its modal loop serves.
class FirstRun : public testing::Test {
protected:
    void SetUp() override {
        // The display, the message box record and g_dialogInput outlive a single test, so they are
        // reset here. The presenter is left to the tests: each installs its own answer, and
        // TearDown removes it.
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
        plat::ui::clear_message_box_calls();
        g_dialogInput = nullptr;
    }
    void TearDown() override { plat::ui::set_message_box_presenter(nullptr); }

    static int AnswerYes(HWND, const char*, const char*, UINT) { return IDYES; }
    static int AnswerNo(HWND, const char*, const char*, UINT) { return IDNO; }

    // What the user does in the proxy dialog, once it is up.
    static inline void (*g_dialogInput)(HWND dialog) = nullptr;
    static void CALLBACK DriveDialog(HWND, UINT, UINT_PTR id, DWORD) {
        HWND dialog = ::GetActiveWindow();
        if (!dialog || !::GetDlgItem(dialog, IDC_PORT)) return;
        ::KillTimer(nullptr, id);
        g_dialogInput(dialog);
    }
    static int AskWithDialog(void (*input)(HWND)) {
        g_dialogInput = input;
        ::SetTimer(nullptr, 0, 10, DriveDialog);
        return AskProxyOnFirstRun();
    }
    static bool EditWithDialog(void (*input)(HWND)) {
        g_dialogInput = input;
        ::SetTimer(nullptr, 0, 10, DriveDialog);
        return EditProxySettings();
    }

    ScratchFolder scratch_;
};

TEST_F(FirstRun, NoWritesTheConfigurationWithoutAProxy) {
    std::ofstream("TovoLiteGuard.cfg") << "iAction1=3\r\nProxyPort=8";
    plat::ui::set_message_box_presenter(AnswerNo);
    EXPECT_EQ(AskProxyOnFirstRun(), 1);
    const auto calls = plat::ui::message_box_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, nullptr);
    EXPECT_EQ(calls[0].caption, "TovoLiteGuard - Witamy");
    // The literal is split because a hex escape swallows every hex digit after it: without the
    // break, \xBF followed by "eby" would be read as \xBFeb.
    EXPECT_EQ(calls[0].text, "Witamy w module instalacyjnym TovoLiteGuard.\r\n\r\nCzy chcesz, \xBF"
                             "eby TovoLiteGuard pobiera\xB3 aktualizacje korzystaj\xB9"
                             "c z serwera proxy?");
    EXPECT_EQ(calls[0].type, MB_YESNO);
    const std::string config = ReadText("TovoLiteGuard.cfg");
    EXPECT_NE(config.find("iAction1=3\r\n"), std::string::npos) << "values it held are kept";
    EXPECT_NE(config.find("ProxyPort=8\r\n"), std::string::npos);
    EXPECT_NE(config.find("bUseProxy=0"), std::string::npos);
}

TEST_F(FirstRun, YesStoresTheProxyEnteredInTheDialog) {
    plat::ui::set_message_box_presenter(AnswerYes);
    EXPECT_EQ(AskWithDialog([](HWND d) {
                  ::SetDlgItemTextA(d, IDC_ADDRESS, "proxy.example");
                  ::SetDlgItemTextA(d, IDC_PORT, "3128");
                  ::SetDlgItemTextA(d, IDC_USER, "jan");
                  ::SetDlgItemTextA(d, IDC_PASSWORD, "tajne has\xB3o");
                  plat::user::input::press(d, VK_RETURN);
              }),
              1);
    const std::string config = ReadText("TovoLiteGuard.cfg");
    for (const char* line : {"ProxyAdres=proxy.example\r\n", "ProxyPort=3128\r\n",
                             "ProxyUser=jan\r\n", "ProxyPass=tajne has\xB3o\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // 11 is the length of "bUseProxy=1", which closes the file without a line end.
    EXPECT_EQ(config.substr(config.size() - 11), "bUseProxy=1");
}

TEST_F(FirstRun, YesWithoutAnAddressStoresNoProxy) {
    plat::ui::set_message_box_presenter(AnswerYes);
    EXPECT_EQ(AskWithDialog([](HWND d) {
                  ::SetDlgItemTextA(d, IDC_USER, "jan");
                  plat::user::input::press(d, VK_RETURN);
              }),
              1);
    const std::string config = ReadText("TovoLiteGuard.cfg");
    // The line end right after the equals sign matters: it shows that the user name typed was
    // dropped because the address is missing.
    EXPECT_NE(config.find("ProxyUser=\r\n"), std::string::npos);
    EXPECT_NE(config.find("bUseProxy=0"), std::string::npos);
}

TEST_F(FirstRun, YesThenCancelWritesNothing) {
    plat::ui::set_message_box_presenter(AnswerYes);
    EXPECT_EQ(AskWithDialog([](HWND d) {
                  ::SetDlgItemTextA(d, IDC_ADDRESS, "proxy.example");
                  plat::user::input::press(d, VK_ESCAPE);
              }),
              0);
    // Cancel gives 0 where the other answers give 1, and leaves not even a bUseProxy=0 behind.
    EXPECT_FALSE(fs::exists("TovoLiteGuard.cfg"));
}

// "/proxy": the dialog shows the stored proxy, and what is confirmed replaces it; an emptied
// address turns the proxy off; Cancel keeps it.
TEST_F(FirstRun, TheProxySwitchEditsTheStoredValues) {
    const char* stored = "iAction1=3\r\nbUseProxy=1\r\nProxyAdres=old.example\r\nProxyPort=8080\r\n"
                         "ProxyUser=jan\r\nProxyPass=stare\r\n";
    const struct {
        void (*input)(HWND);
        std::vector<std::string> lines;
    } cases[] = {
        {[](HWND d) {
             char text[64] = "";
             ::GetDlgItemTextA(d, IDC_ADDRESS, text, sizeof text);
             EXPECT_STREQ(text, "old.example");
             ::GetDlgItemTextA(d, IDC_PORT, text, sizeof text);
             EXPECT_STREQ(text, "8080");
             ::GetDlgItemTextA(d, IDC_PASSWORD, text, sizeof text);
             EXPECT_STREQ(text, "stare");
             ::SetDlgItemTextA(d, IDC_ADDRESS, "new.example");
             ::SetDlgItemTextA(d, IDC_PORT, "3128");
             plat::user::input::press(d, VK_RETURN);
         },
         {"ProxyAdres=new.example\r\n", "ProxyPort=3128\r\n", "ProxyUser=jan\r\n", "bUseProxy=1",
          "iAction1=3\r\n"}},
        {[](HWND d) {
             ::SetDlgItemTextA(d, IDC_ADDRESS, "");
             plat::user::input::press(d, VK_RETURN);
         },
         {"ProxyAdres=\r\n", "bUseProxy=0"}},
        {[](HWND d) {
             ::SetDlgItemTextA(d, IDC_ADDRESS, "other.example");
             plat::user::input::press(d, VK_ESCAPE);
         },
         {"ProxyAdres=old.example\r\n", "ProxyPort=8080\r\n", "bUseProxy=1"}},
    };
    for (const auto& c : cases) {
        std::ofstream("TovoLiteGuard.cfg", std::ios::binary | std::ios::trunc) << stored;
        EXPECT_TRUE(EditWithDialog(c.input));
        const std::string config = ReadText("TovoLiteGuard.cfg");
        for (const std::string& line : c.lines)
            EXPECT_NE(config.find(line), std::string::npos) << line << " in " << config;
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty()) << "no question is asked";
}

} // namespace
} // namespace tlg::test
