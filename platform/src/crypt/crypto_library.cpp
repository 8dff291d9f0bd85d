#include "crypt/crypto_library.h"

#include "kernel/run_time_library.h"

namespace plat::crypt::openssl {

namespace {

// The run-time name of OpenSSL 3's libcrypto.
constexpr const char* kSoname = "libcrypto.so.3";

kernel::RunTimeLibrary& opened() {
    static kernel::RunTimeLibrary crypto(kSoname);
    return crypto;
}

const Library* load() {
    kernel::RunTimeLibrary& crypto = opened();
    static Library functions;
#define TLG_CRYPTO_FIND(name) crypto.find(functions.name, #name);
    TLG_CRYPTO_FUNCTIONS(TLG_CRYPTO_FIND)
#undef TLG_CRYPTO_FIND
    return crypto.loaded() ? &functions : nullptr;
}

} // namespace

const Library* library() {
    static const Library* const loaded = load();
    return loaded;
}

const std::string& load_failure() {
    library();
    return opened().failure();
}

} // namespace plat::crypt::openssl
