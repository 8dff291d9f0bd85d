/*
 * Makes, loads, encodes and uses an Ed25519 private key through OpenSSL. Generate and Load are the
 * ways to obtain a SigningKey, since the constructor is private; Encode, PublicKey and Sign then
 * work on the key it holds. Failures come back as an empty optional or false, with a reason in
 * error except from Sign.
 */
#include "tools/manifest/signing_key.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

namespace {

// The reason OpenSSL gives for its last failure, or fallback when it gives none.
std::string OpenSslReason(const char* fallback) {
    // Takes one queued code and clears the others, so a later failure is not explained by a
    // leftover of this one.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

struct BioRelease {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextRelease {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

// Takes ownership of the key. Copies of a SigningKey share it, and the last one to go frees it.
SigningKey::SigningKey(evp_pkey_st* key) : m_key(key, EVP_PKEY_free) {}

std::optional<SigningKey> SigningKey::Generate(std::string& error) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key == nullptr) {
        error = OpenSslReason("cannot make a key");
        return std::nullopt;
    }
    return SigningKey(key);
}

std::optional<SigningKey> SigningKey::Load(const std::string& path, std::string& error) {
    const std::unique_ptr<BIO, BioRelease> file(BIO_new_file(path.c_str(), "r"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Whoever can read the private key can publish releases every signed updater takes.
    FILE* opened = nullptr;
    // Borrows the stream that the BIO opened and will close. Asking fstat about that descriptor
    // checks the very file the key is read from, even if the path is replaced meanwhile.
    BIO_get_fp(file.get(), &opened);
    struct stat st {};
    if (opened == nullptr || fstat(fileno(opened), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Any permission bit for group or others refuses the file: 0640 leaves 0040 and fails, 0600
    // leaves nothing and passes.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = path + ": the private key is open to other users (mode " + mode +
                "); make it its owner's alone with \"chmod 600 " + path + "\"";
        return std::nullopt;
    }
    EVP_PKEY* key = PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr);
    if (key == nullptr) {
        error = path + ": not a readable private key (" + OpenSslReason("unknown reason") + ")";
        return std::nullopt;
    }
    // Wrapped before the type check, so the early return below frees the key too.
    SigningKey loaded(key);
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        error = path + ": not an Ed25519 key";
        return std::nullopt;
    }
    return loaded;
}

bool SigningKey::Encode(bool withPassphrase, std::string& pem, std::string& error) const {
    const std::unique_ptr<BIO, BioRelease> text(BIO_new(BIO_s_mem()));
    // A null cipher writes the key unencrypted. With a cipher and neither a passphrase nor a
    // callback given, OpenSSL falls back to its own prompt.
    const EVP_CIPHER* cipher = withPassphrase ? EVP_aes_256_cbc() : nullptr;
    if (!text || PEM_write_bio_PKCS8PrivateKey(text.get(), m_key.get(), cipher, nullptr, 0, nullptr,
                                               nullptr) != 1) {
        error = OpenSslReason("cannot encode the key");
        return false;
    }
    // data points into the BIO's own buffer, so the text must be copied before the BIO is released
    // at the end of the method.
    char* data = nullptr;
    const long size = BIO_get_mem_data(text.get(), &data);
    pem.assign(data, static_cast<std::size_t>(size));
    return true;
}

Ed25519PublicKey SigningKey::PublicKey() const {
    Ed25519PublicKey key{};
    // Goes in as the room available and comes back as the length written. Generate and Load admit
    // only Ed25519 keys, which have such a raw form.
    std::size_t size = key.size();
    EVP_PKEY_get_raw_public_key(m_key.get(), key.data(), &size);
    return key;
}

std::optional<Ed25519Signature> SigningKey::Sign(std::string_view message) const {
    Ed25519Signature signature{};
    std::size_t size = signature.size();
    const std::unique_ptr<EVP_MD_CTX, ContextRelease> context(EVP_MD_CTX_new());
    // Ed25519 hashes the message itself, so the digest argument must be null and the whole message
    // goes through one EVP_DigestSign call instead of update steps. A signature of unexpected
    // length counts as a failure.
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &size,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        size != signature.size())
        return std::nullopt;
    return signature;
}
