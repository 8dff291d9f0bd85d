// The shipped updater against a vendor side that serves its release over https, with a
// certificate authority of the test's own bound over the system's trust store in the private
// network. A certificate the store does not vouch for, one for another name, and a redirect
// from https to http each stop the run before anything is written.
#include "tests/e2e/updater_fixture.h"
#include "tests/support/private_network.h"
#include "tests/support/test_authority.h"
#include "tests/support/tinyproxy_server.h"

namespace tlg::test {
namespace {

// The bundle libcurl reads for the system's trust store on these machines.
constexpr const char* kSystemTrustStore = "/etc/ssl/certs/ca-certificates.crt";

class HttpsTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        if (IsSkipped()) return;
        m_before = FolderFiles(m_install);
        m_authority = std::make_unique<TestAuthority>();
    }

    void TrustTheAuthority() {
        ASSERT_EQ(BindFileOver(kSystemTrustStore, m_authority->CertificateText()), "");
    }

    VendorSideSettings SecureVendor(const std::string& certifiedName) {
        const IssuedCertificate issued = m_authority->Issue(certifiedName);
        VendorSideSettings settings;
        settings.certificate = issued.certificate;
        settings.certificateKey = issued.key;
        return settings;
    }

    // The run ended with its error and left every file of the folder as it was.
    void ExpectRefused(const ProcessChain& chain) {
        EXPECT_EQ(WorkingCopyStatus(chain), 1) << Output();
        EXPECT_NE(Output().find("[Error] Error updating TovoLiteGuard"), std::string::npos)
            << Output();
        EXPECT_TRUE(FolderAsBefore(m_before));
    }

    std::unique_ptr<TestAuthority> m_authority;
    std::map<std::string, std::string> m_before;
};

TEST_F(HttpsTest, ATrustedServerDeliversTheRelease) {
    TrustTheAuthority();
    StartVendor(SecureVendor(kVendorWebHost));
    auto chain = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*chain), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
}

TEST_F(HttpsTest, AProxyCarriesTheSecureRequestsThroughConnect) {
    TrustTheAuthority();
    TinyproxyServer proxy(kSpareAddress);
    WriteFile(m_install + "/TovoLiteGuard.cfg",
              "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" + std::string(kSpareAddress) +
                  "\r\nProxyPort=" + std::to_string(proxy.Port()) + "\r\n");
    StartVendor(SecureVendor(kVendorWebHost));
    auto chain = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*chain), 0) << Output();
    EXPECT_TRUE(HoldsRelease(m_install));
    // The proxy saw only tunnels to the web host's https port, never a request for it in the
    // clear (the run-time installer's host is a plain http one).
    const std::string log = ReadFile(proxy.Log());
    EXPECT_NE(log.find("CONNECT " + std::string(kVendorWebHost) + ":443"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("GET http://" + std::string(kVendorWebHost)), std::string::npos) << log;
}

TEST_F(HttpsTest, AnAuthorityTheStoreDoesNotHoldIsRefused) {
    StartVendor(SecureVendor(kVendorWebHost));
    ExpectRefused(*RunInstalled());
}

TEST_F(HttpsTest, ACertificateForAnotherNameIsRefused) {
    TrustTheAuthority();
    StartVendor(SecureVendor("other.example"));
    ExpectRefused(*RunInstalled());
}

TEST_F(HttpsTest, ARedirectFromHttpsToHttpIsRefused) {
    TrustTheAuthority();
    VendorSideSettings settings = SecureVendor(kVendorWebHost);
    // The same release is served in the clear on port 80; only a secure request is sent there.
    settings.webDirectives = "if ($scheme = https) { return 302 http://$host$request_uri; }";
    StartVendor(settings);
    ExpectRefused(*RunInstalled());
}

} // namespace
} // namespace tlg::test
