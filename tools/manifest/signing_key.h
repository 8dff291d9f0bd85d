// The vendor's Ed25519 release signing key, kept in a PEM file (PKCS#8, the form
// `openssl genpkey -algorithm ed25519` writes), optionally protected by a passphrase.
#pragma once

#include "update/ed25519.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

class SigningKey {
public:
    static std::optional<SigningKey> Generate(std::string& error);

    // Reads the key in path; when the file is protected, OpenSSL asks for the passphrase on
    // the terminal.
    static std::optional<SigningKey> Load(const std::string& path, std::string& error);

    // The key as PEM text. With a passphrase, OpenSSL asks for it (twice) on the terminal and
    // the key is encrypted with it (AES-256).
    bool Encode(bool withPassphrase, std::string& pem, std::string& error) const;

    Ed25519PublicKey PublicKey() const;
    // Empty only when the library fails (no memory).
    std::optional<Ed25519Signature> Sign(std::string_view message) const;

private:
    explicit SigningKey(evp_pkey_st* key);
    std::shared_ptr<evp_pkey_st> m_key;
};
