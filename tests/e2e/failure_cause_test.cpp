// Every failure of the shipped updater says what failed, on a line of its own under the
// catalog's text: a host that no name leads to, a server that is down, a manifest answered
// with an error, a proxy on a port that cannot be or that refuses the password, a file that
// does not match its manifest. (A full disk: fault_test.cpp.)
#include "tests/e2e/updater_fixture.h"
#include "tests/support/locator_service.h"
#include "tests/support/tinyproxy_server.h"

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
    void UseProxy(const std::string& address, const std::string& port,
                  const std::string& login = "") {
        WriteFile(m_install + "/TovoLiteGuard.cfg",
                  "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" + address + "\r\nProxyPort=" + port +
                      "\r\n" + login);
    }
    // A vendor side whose web server answers the manifest with status.
    void ManifestAnswered(int status) {
        VendorSideSettings settings;
        settings.webDirectives = std::string("location = ") + kFallbackPath +
                                 "tlgrep.ini { return " + std::to_string(status) + "; }";
        StartVendor(settings);
    }
    std::unique_ptr<LocatorService> m_locator;
    std::unique_ptr<TinyproxyServer> m_proxy;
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
        {"a manifest that is not there (404)", [this] { ManifestAnswered(404); },
         "Error updating TovoLiteGuard", "The server " + web + " answered 404 for "},
        {"a server in trouble (503)", [this] { ManifestAnswered(503); },
         "Error updating TovoLiteGuard", "The server " + web + " answered 503 for "},
        {"a proxy that refuses the password",
         [this] {
             m_proxy = std::make_unique<TinyproxyServer>(kSpareAddress, "updater", "right");
             UseProxy(kSpareAddress, std::to_string(m_proxy->Port()),
                      "ProxyUser=updater\r\nProxyPass=wrong\r\n");
             StartVendor();
         },
         "Error updating TovoLiteGuard", "did not accept the user name or password."},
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
        m_proxy.reset();
        std::filesystem::remove(m_user.ScannerLog());
        MakeScannerFolder(m_install, m_user.ScannerLog());
        c.arrange();
        auto chain = RunInstalled();
        EXPECT_EQ(WorkingCopyStatus(*chain), 1) << Output();
        const std::string output = Output();
        const std::size_t error = output.find(std::string("[Error] ") + c.error + "\n");
        ASSERT_NE(error, std::string::npos) << output;
        // The cause is the error's next line.
        const std::string line = output.substr(error).substr(output.substr(error).find('\n') + 1);
        EXPECT_NE(line.substr(0, line.find('\n')).find(c.cause), std::string::npos) << output;
        // The scanner is started all the same, as after any end of a run.
        EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 1u);
        std::filesystem::remove(m_user.Root() + "/output.log");
    }
}

} // namespace
} // namespace tlg::test
