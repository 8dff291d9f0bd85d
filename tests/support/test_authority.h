// A certificate authority of a test's own, made with the openssl command: its certificate
// (to bind over the system's trust store in a private network) and server certificates it
// issues for a name. Everything lives in a temporary folder.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace tlg::test {

struct IssuedCertificate {
    std::string certificate; // PEM file
    std::string key;         // PEM file
};

class TestAuthority {
public:
    // Throws std::runtime_error when openssl cannot make the authority.
    TestAuthority();

    // The authority's own certificate, PEM text.
    std::string CertificateText() const;
    // A server certificate for host name, signed by this authority.
    IssuedCertificate Issue(const std::string& name) const;

private:
    TempDir m_dir;
};

} // namespace tlg::test
