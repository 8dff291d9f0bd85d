// "/proxy" of the shipped updater on a terminal: the proxy dialog asks its fields with the
// stored values, refuses a port that can never work with a message of its own, saves what is
// confirmed and ends without an update.
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/updater_fixture.h"

namespace tlg::test {
namespace {

TEST_F(UpdaterTest, TheProxySwitchOnATerminalEditsTheStoredProxyAndEnds) {
    WriteFile(m_install + "/TovoLiteGuard.cfg",
              "iLang=1\r\nbUseProxy=1\r\nProxyAdres=old.example\r\nProxyPort=8080\r\n"
              "ProxyUser=jan\r\nProxyPass=stare\r\n");
    const std::map<std::string, std::string> before = FolderFiles(m_install);
    auto chain = Start(m_install + "/tovoliteguardupdater.exe", m_install, {"/PROXY"}, {},
                       ProgramStart::Input::terminal);
    PseudoTerminal& terminal = *chain->Terminal();
    ASSERT_TRUE(terminal.WaitFor("Adres [old.example]:", 20000)) << terminal.Output();
    terminal.Type("new.example\r");
    ASSERT_TRUE(terminal.WaitFor("Port [8080]:", 10000)) << terminal.Output();
    terminal.Type("99999\r");
    ASSERT_TRUE(terminal.WaitFor("U\xC5\xBCytkownik [jan]:", 10000)) << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("Has\xC5\x82o", 10000)) << terminal.Output();
    terminal.Type("\r");
    // The port is refused in English, the run's language, under the dialog's caption, and
    // asked again.
    ASSERT_TRUE(terminal.WaitFor("[TovoLiteGuard]", 10000)) << terminal.Output();
    ASSERT_TRUE(
        terminal.WaitFor("The proxy server's port must be a number from 1 to 65535.", 10000))
        << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("Port [99999]:", 10000)) << terminal.Output();
    terminal.Type("3128\r");
    for (int field = 0; field < 2; ++field) {
        ASSERT_TRUE(terminal.WaitFor(":", 10000)) << terminal.Output();
        terminal.Type("\r");
    }
    ASSERT_TRUE(chain->WaitAll(kChainTimeoutMs)) << terminal.Output();

    ASSERT_EQ(chain->Ended().size(), 1u) << "nothing else was started";
    EXPECT_EQ(chain->Ended()[0].exitStatus, 0);
    const std::string config = ReadFile(m_install + "/TovoLiteGuard.cfg");
    for (const char* line : {"ProxyAdres=new.example\r\n", "ProxyPort=3128\r\n",
                             "ProxyUser=jan\r\n", "ProxyPass=stare\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    std::map<std::string, std::string> after = FolderFiles(m_install);
    after.erase("TovoLiteGuard.cfg");
    std::map<std::string, std::string> expected = before;
    expected.erase("TovoLiteGuard.cfg");
    EXPECT_EQ(after, expected) << "no update ran";
}

} // namespace
} // namespace tlg::test
