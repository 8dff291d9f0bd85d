/*
 * Drives the openssl command to make a throwaway certificate authority and server certificates
 * signed by it. The constructor leaves ca.key and ca.pem in the temporary folder, and issuing a
 * certificate reads both back to sign with. A failing command ends in an exception that names the
 * log.
 */
#include "tests/support/test_authority.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace tlg::test {
namespace {

constexpr int kOpensslWaitMs = 60000;

void RunOpenssl(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/openssl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess openssl(command, dir / "openssl.log");
    int status = -1;
    // status counts only once Wait has answered true, so a wait that fails and a non-zero exit
    // both throw.
    if (!openssl.Wait(kOpensslWaitMs, &status) || status != 0)
        throw std::runtime_error("openssl " + arguments.front() + " failed (" +
                                 (dir / "openssl.log") + ")");
}

} // namespace

TestAuthority::TestAuthority() {
    // -nodes leaves the key unencrypted, so openssl never stops to ask for a passphrase.
    RunOpenssl(m_dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", m_dir / "ca.key", "-out", m_dir / "ca.pem", "-days",
                       "2", "-subj", "/CN=Test Authority"});
}

std::string TestAuthority::CertificateText() const {
    return tlg::test::ReadFile(m_dir / "ca.pem");
}

// The returned paths point into m_dir, so they are good only while this object lives.
IssuedCertificate TestAuthority::Issue(const std::string& name) const {
    const IssuedCertificate issued{m_dir / (name + ".pem"), m_dir / (name + ".key")};
    const std::string request = m_dir / (name + ".csr");
    const std::string extensions =
        m_dir.WriteFile(name + ".ext", "subjectAltName=DNS:" + name + "\n");
    RunOpenssl(m_dir, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", issued.key, "-out", request, "-subj", "/CN=" + name});
    // The host name goes in through -extfile because the signing step does not copy extensions
    // from the request by default.
    RunOpenssl(m_dir, {"x509", "-req", "-in", request, "-CA", m_dir / "ca.pem", "-CAkey",
                       m_dir / "ca.key", "-CAcreateserial", "-out", issued.certificate, "-days",
                       "2", "-extfile", extensions});
    return issued;
}

} // namespace tlg::test
