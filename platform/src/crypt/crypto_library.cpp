/*
 * Loads libcrypto once for the whole process: the first call of library() or load_failure() builds
 * the shared table, and later calls read the same outcome.
 */
#include "crypt/crypto_library.h"

#include "kernel/run_time_library.h"

namespace plat::crypt::openssl {

namespace {

// The run-time name of OpenSSL 3's libcrypto.
constexpr const char* kSoname = "libcrypto.so.3";

void find_functions(kernel::RunTimeLibrary& crypto, Library& functions) {
// The table's names are the exported ones, so EVP_sha256 gives crypto.find(functions.EVP_sha256,
// "EVP_sha256").
#define TLG_CRYPTO_FIND(name) crypto.find(functions.name, #name);
    TLG_CRYPTO_FUNCTIONS(TLG_CRYPTO_FIND)
#undef TLG_CRYPTO_FIND
}

const kernel::LibraryTable<Library>& loaded() {
    static const kernel::LibraryTable<Library> crypto(kSoname, find_functions);
    return crypto;
}

} // namespace

const Library* library() {
    return loaded().functions();
}

const std::string& load_failure() {
    return loaded().failure();
}

} // namespace plat::crypt::openssl
