// The vendor's side for tests of the shipped updater, inside a private network
// (private_network.h): the updater's built-in host names resolve to loopback addresses through
// the namespace's own hosts file, so the binary runs unchanged and talks to
//   - tlg-locator on port 2000 of the web host, answering with the release's URL;
//   - nginx on port 80 of the web host, serving the release folder, whose tlgrep.ini is made
//     by tlg-manifest;
//   - nginx on port 80 of the run-time installer's host, serving the installer when one is
//     given (else every request there is answered 404).
// Every server is stopped by its pid when the object goes. scripts/vendor-side offers the same
// to people (tools/vendor-side/main.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/locator_service.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"

namespace tlg::test {

// The built-in names (build settings) and where the private network puts them.
extern const char* const kVendorWebHost;
extern const char* const kRuntimeHost;
// A host no vendor owns, where tests of forged answers put the forger's web server
// (kForgerAddress).
extern const char* const kForgerHost;
// Where the updater looks when the locator does not answer.
inline constexpr const char* kFallbackPath = "/download/TovoLiteGuard2007/";

// Enters the private network (EnterPrivateNetwork) and binds the hosts file that sends the
// built-in names and the forger's host to the addresses above. Call from main() before any thread
// exists.
// "" on success, else one line saying why not.
std::string EnterVendorNetwork();

struct VendorSideSettings {
    std::string release; // folder served at downloadPath (required)
    std::string downloadPath = "/download/TovoLiteGuard2007/"; // "/" at both ends
    bool locator = true;          // false: nothing answers on port 2000
    std::string runtimeInstaller; // file served as the run-time installer; "": none
    long limitRate = 0;           // bytes a second per connection; 0: unpaced
    // PEM files of a certificate for the web host and its key: the web server also serves
    // https on port 443, and the locator answers with the https URL. "": http only.
    std::string certificate;
    std::string certificateKey;
    std::string webDirectives; // more of nginx's server directives, as they stand
};

class VendorSide {
public:
    // Writes RELEASE/tlgrep.ini with tlg-manifest, then starts the servers; throws
    // std::runtime_error when one of them cannot be had.
    explicit VendorSide(VendorSideSettings settings);

    // The URL the locator answers with: http(s)://<web host><downloadPath>.
    std::string DownloadUrl() const;
    // Stops the web server (downloads in flight are cut) and starts it again.
    void StopWebServer();
    void StartWebServer();
    std::string WebServerErrorLog() const;
    // The object paths the web server has answered so far (see NginxServer::RequestedPaths).
    std::vector<std::string> WebServerRequests(std::size_t atLeast = 0) const;

private:
    VendorSideSettings m_settings;
    TempDir m_sites;
    std::unique_ptr<LocatorService> m_locator;
    std::unique_ptr<NginxServer> m_web;
    std::unique_ptr<NginxServer> m_runtime;
};

} // namespace tlg::test
