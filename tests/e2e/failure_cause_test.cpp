// Every failure of the shipped updater says what failed, on a line of its own under the
// catalog's text: a host that no name leads to, a server that is down, a proxy on a port that
// cannot be, a file that does not match its manifest. (A full disk: fault_test.cpp.)
#include "tests/e2e/updater_fixture.h"
#include "tests/support/locator_service.h"

#include <filesystem>
#include <functional>

namespace tlg::test {
namespace {

constexpr int kLocatorPort = 2000;

struct CauseCase {
    const char* what;
    std::function<void()> arrange;
    const char* error; // the catalog's text
    std::string cause;
};

class FailureCauseTest : public UpdaterTest {
protected:
    void UseProxy(const std::string& address, const std::string& port) {
        WriteFile(m_install + "/TovoLiteGuard.cfg", "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" +
                                                        address + "\r\nProxyPort=" + port + "\r\n");
    }
    std::unique_ptr<LocatorService> m_locator;
};

TEST_F(FailureCauseTest, EachFailureSaysWhatFailed) {
    const std::string web = kVendorWebHost;
    const CauseCase cases[] = {
        {"a host no name leads to",
         [this] {
             VendorSideSettings silent;
             silent.locator = false;
             StartVendor(silent);
             m_locator = std::make_unique<LocatorService>(
                 kVendorWebAddress, "http://nowhere.example/dl", kLocatorPort);
         },
         "Error updating TovoLiteGuard", "The server nowhere.example cannot be found."},
        {"a web server that is down", [this] { StartVendor().StopWebServer(); },
         "Error updating TovoLiteGuard", "Cannot connect to " + web + "."},
        {"a proxy on a port that cannot be",
         [this] {
             UseProxy(kSpareAddress, "99999");
             StartVendor();
         },
         "Error updating TovoLiteGuard",
         std::string("The proxy server ") + kSpareAddress + ":99999 cannot be reached."},
        {"a file that does not match its manifest",
         [this] {
             StartVendor();
             m_release.WriteFile("a.dll", "abd"); // after the manifest was made
         },
         "Unable do connect the update server",
         "The server's file a.dll does not match its manifest."},
    };
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_vendor.reset();
        m_locator.reset();
        MakeScannerFolder(m_install, m_user.ScannerLog());
        c.arrange();
        auto chain = RunInstalled();
        EXPECT_EQ(WorkingCopyStatus(*chain), 1) << Output();
        EXPECT_NE(Output().find(std::string("[Error] ") + c.error + "\n" + c.cause),
                  std::string::npos)
            << Output();
        std::filesystem::remove(m_user.Root() + "/output.log");
    }
}

} // namespace
} // namespace tlg::test
