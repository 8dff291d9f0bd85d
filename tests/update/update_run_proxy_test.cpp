// The update run through the user's proxy: tinyproxy with Basic authentication in front of
// nginx, the proxy values taken from the configuration file in the installation folder.
#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/test_addresses.h"
#include "tests/support/tinyproxy_server.h"

#include <algorithm>

namespace tlg::test {
namespace {

const char* const kNginxAddress = tlg::test::kProxyRunWebAddress;
const char* const kProxyAddress = tlg::test::kProxyRunProxyAddress;
const char* const kLocatorAddress = tlg::test::kProxyRunLocatorAddress;
const char* const kProxyUser = "updater";
const char* const kProxyPassword = "s3cret-pass";

// The objects of server that the proxy was asked for, in order, from the proxy's log. A request
// may reach the proxy twice in a row (first without credentials, then with them, as the
// client negotiates the authentication); it is listed once.
std::vector<std::string> ObjectsAskedOfProxy(const tlg::test::TinyproxyServer& proxy,
                                             const std::string& server) {
    const std::string request = "]: Request (";
    const std::string url = ": GET http://" + server;
    std::vector<std::string> objects;
    std::istringstream log(ReadText(proxy.Log()));
    for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find(url);
        if (line.find(request) == std::string::npos || at == std::string::npos) continue;
        const std::size_t start = at + url.size();
        objects.push_back(line.substr(start, line.rfind(' ') - start));
    }
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    return objects;
}

// The proxy lets through only requests that carry its user and password, so files that arrive
// with the right password and stay away with a wrong one came through the proxy, although nginx
// would answer the updater directly too. The proxy's log names each object it was asked for.
TEST_F(UpdateRunTest, FetchesThroughTheConfiguredProxyWithItsCredentials) {
    const fs::path release = scratch_.root() / "www" / "dl";
    const std::string current = "abc";
    const std::string changed(5000, 'n');
    const std::string missing(70000, 'm');
    WriteText(release / "a.dll", current);
    WriteText(release / "b.dll", changed);
    WriteText(release / "c.dll", missing);
    WriteText(release / "tlgrep.ini", ManifestLine("a.dll", current) +
                                          ManifestLine("b.dll", changed) +
                                          ManifestLine("c.dll", missing));
    tlg::test::NginxServer nginx(kNginxAddress, (scratch_.root() / "www").string());

    struct Case {
        const char* password;
        bool passes;
    };
    for (const Case c : {Case{kProxyPassword, true}, Case{"wrong", false}}) {
        plat::ui::clear_message_box_calls();
        g_UpdateProgress.bFinished = 0;
        WriteText("a.dll", current);
        WriteText("b.dll", "old b");
        fs::remove("c.dll");
        tlg::test::TinyproxyServer proxy(kProxyAddress, kProxyUser, kProxyPassword);
        const std::string proxyValues = "ProxyAdres=" + std::string(kProxyAddress) +
                                        "\r\nProxyPort=" + std::to_string(proxy.Port()) +
                                        "\r\nProxyUser=" + kProxyUser +
                                        "\r\nProxyPass=" + c.password + "\r\nbUseProxy=1";
        WriteText("TovoLiteGuard.cfg", "iLang=1\r\n" + proxyValues);
        AnswerWith(kLocatorAddress, "http://" + nginx.HostPort() + "/dl");

        RunOnWorker();
        if (c.passes) {
            EXPECT_EQ(ReadText("b.dll"), changed);
            EXPECT_EQ(ReadText("c.dll"), missing);
            EXPECT_EQ(ObjectsAskedOfProxy(proxy, nginx.HostPort()),
                      (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/b.dll", "/dl/c.dll"}));
            EXPECT_TRUE(MessageTexts().empty());
        } else {
            // The proxy's refusal (407) is no manifest: the run says it could not update and
            // why, and nothing more is asked for and nothing changes.
            EXPECT_EQ(MessageTexts(),
                      std::vector<std::string>{
                          "Error: Error updating TovoLiteGuard\nThe proxy server " +
                          std::string(kProxyAddress) + ":" + std::to_string(proxy.Port()) +
                          " did not accept the user name or password."});
            EXPECT_EQ(ReadText("b.dll"), "old b");
            EXPECT_FALSE(fs::exists("c.dll"));
            EXPECT_EQ(ObjectsAskedOfProxy(proxy, nginx.HostPort()),
                      std::vector<std::string>{"/dl/tlgrep.ini"});
        }
        EXPECT_EQ(ReadText("a.dll"), current);
        EXPECT_TRUE(ReadText("TovoLiteGuard.cfg").ends_with("\r\n" + proxyValues))
            << ReadText("TovoLiteGuard.cfg");
        locator_.reset();
    }
}

} // namespace
} // namespace tlg::test
