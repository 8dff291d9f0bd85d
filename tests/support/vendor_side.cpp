/*
 * Sets up the download side an updater talks to: a manifest is written into the release folder,
 * folders of symbolic links become the web roots, and then the web server, the run-time host's
 * server and, if wanted, the locator are started. EnterVendorNetwork has to come first where the
 * host names must resolve to the loopback addresses. The web server alone can be stopped and
 * started again, and it is rebuilt from the same settings each time.
 */
#include "tests/support/vendor_side.h"

#include <filesystem>
#include <stdexcept>

#include "tests/support/private_network.h"

namespace tlg::test {

const char* const kVendorWebHost = TLG_VENDOR_WEB_HOST;
const char* const kRuntimeHost = TLG_RUNTIME_HOST;
const char* const kForgerHost = "forger.example";

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;
constexpr int kLocatorPort = 2000;
constexpr int kManifestToolWaitMs = 60000;
constexpr const char* kInstallerPath = "download/windows/vcredist_x86.exe";
// Manifest names use a backslash between folders and the updater requests them so (as "%5C");
// a Windows web server takes it for "/", and so does this one: each pass turns the last
// backslash of the path into "/" (nginx allows ten passes: folders ten deep).
constexpr const char* kBackslashFolders =
    "location ~ \\x5C { rewrite ^(.*)\\x5C(.*)$ $1/$2 last; }";

// Makes site/<urlPath> name target (a folder or a file) through a symbolic link, which nginx
// follows.
void LinkIntoSite(const std::string& site, const std::string& urlPath, const std::string& target) {
    namespace fs = std::filesystem;
    // relative_path drops the leading "/", since joining an absolute path would discard site.
    fs::path link = fs::path(site) / fs::path(urlPath).relative_path();
    // A path ending in "/" has an empty file name, so "/download/x/" makes the link
    // site/download/x.
    if (link.filename().empty()) link = link.parent_path();
    fs::create_directories(link.parent_path());
    // A relative link target would be looked up from the link's own folder, hence the absolute
    // path.
    fs::create_symlink(fs::absolute(target), link);
}

void WriteManifest(const std::string& release) {
    ChildProcess tool({TLG_MANIFEST_TOOL, "-o", release + "/tlgrep.ini", release});
    int status = -1;
    if (!tool.Wait(kManifestToolWaitMs, &status) || status != 0)
        throw std::runtime_error("tlg-manifest failed on " + release);
}

} // namespace

// The hosts file is bound only after the private network has been entered; a refusal from either
// step is passed on as it is.
std::string EnterVendorNetwork() {
    std::string refusal = EnterPrivateNetwork();
    if (!refusal.empty()) return refusal;
    return BindHostsFile("127.0.0.1 localhost\n" + std::string(kVendorWebAddress) + " " +
                         kVendorWebHost + "\n" + kRuntimeHostAddress + " " + kRuntimeHost + "\n" +
                         kForgerAddress + " " + kForgerHost + "\n");
}

VendorSide::VendorSide(VendorSideSettings settings) : m_settings(std::move(settings)) {
    if (m_settings.release.empty()) throw std::runtime_error("a vendor side needs a release");
    // The manifest is written into the release before any server starts, so no request can arrive
    // ahead of it.
    WriteManifest(m_settings.release);
    // With "/" there is no name to link under; StartWebServer then uses the release folder itself
    // as the root.
    if (m_settings.downloadPath != "/")
        LinkIntoSite(m_sites / "web", m_settings.downloadPath, m_settings.release);
    // Made even when there is no installer, because the second server is given this folder as its
    // root.
    std::filesystem::create_directories(m_sites / "runtime");
    if (!m_settings.runtimeInstaller.empty())
        LinkIntoSite(m_sites / "runtime", kInstallerPath, m_settings.runtimeInstaller);

    StartWebServer();
    m_runtime = std::make_unique<NginxServer>(kRuntimeHostAddress, m_sites / "runtime", kHttpPort);
    if (m_settings.locator)
        m_locator =
            std::make_unique<LocatorService>(kVendorWebAddress, DownloadUrl(), kLocatorPort);
}

std::string VendorSide::DownloadUrl() const {
    const char* scheme = m_settings.certificate.empty() ? "http://" : "https://";
    return scheme + std::string(kVendorWebHost) + m_settings.downloadPath;
}

void VendorSide::StopWebServer() {
    m_web.reset();
}

void VendorSide::StartWebServer() {
    const std::string root = m_settings.downloadPath == "/" ? m_settings.release : m_sites / "web";
    std::string directives = kBackslashFolders;
    if (m_settings.limitRate > 0)
        directives += " limit_rate " + std::to_string(m_settings.limitRate) + ";";
    // This second listen adds https to the same server block, so both ports share one root and one
    // set of directives.
    if (!m_settings.certificate.empty())
        directives += std::string(" listen ") + kVendorWebAddress + ":" +
                      std::to_string(kHttpsPort) + " ssl; ssl_certificate " +
                      m_settings.certificate + "; ssl_certificate_key " +
                      m_settings.certificateKey + ";";
    directives += " " + m_settings.webDirectives;
    // The old server has to go first: assigning alone would build the new one while the old still
    // held the port.
    m_web.reset();
    m_web = std::make_unique<NginxServer>(kVendorWebAddress, root, kHttpPort, directives);
}

// m_web is null after StopWebServer, and the answer is then an empty list whatever atLeast says.
std::vector<std::string> VendorSide::WebServerRequests(std::size_t atLeast) const {
    return m_web ? m_web->RequestedPaths(atLeast) : std::vector<std::string>{};
}

std::string VendorSide::WebServerErrorLog() const {
    return m_web ? m_web->ErrorLog() : "";
}

} // namespace tlg::test
