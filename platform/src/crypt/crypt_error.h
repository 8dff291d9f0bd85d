// What a cryptographic operation of the layer can fail with.
#pragma once

namespace plat::crypt {

enum class CryptError {
    none,
    no_library, // libcrypto cannot be opened
    no_memory,  // libcrypto could not make its object (it says no more)
    bad_key,    // the bytes are no public key
    bad_signature,
};

} // namespace plat::crypt
