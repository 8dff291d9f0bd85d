// The CNG calls of win32/bcrypt.h.
#include "win32/bcrypt.h"

#include "crypt/crypto_library.h"
#include "crypt/ed25519_key.h"
#include "crypt/sha256_state.h"

#include <cwchar>
#include <memory>
#include <new>

using plat::crypt::CryptError;
using plat::crypt::Ed25519Key;
using plat::crypt::Sha256State;

// What a BCRYPT_ALG_HANDLE points to. It records only which algorithm was opened, so that hash
// creation and key import can refuse a provider of the other kind.
struct BCryptAlgorithmObject {
    enum class Algorithm { sha256, ed25519 };
    Algorithm algorithm;
};
using Algorithm = BCryptAlgorithmObject::Algorithm;

// The handle outlives its digest: BCryptFinishHash drops the state but leaves this object for
// BCryptDestroyHash to delete, and until then the other hash calls refuse it.
struct BCryptHashObject {
    std::unique_ptr<Sha256State> state; // null once finished
};

// BCryptImportKeyPair makes this object only after a successful import, so BCryptVerifySignature
// uses key without a null check.
struct BCryptKeyObject {
    std::unique_ptr<Ed25519Key> key;
};

// BCryptFinishHash checks the caller's buffer against kSha256DigestSize, while Sha256State::finish
// writes digest_size bytes; if the two differed, the write could overrun the buffer.
static_assert(kSha256DigestSize == Sha256State::digest_size);

namespace {

NTSTATUS status_of(CryptError error) {
    switch (error) {
    case CryptError::none:
        return STATUS_SUCCESS;
    case CryptError::no_library:
        return STATUS_DLL_NOT_FOUND;
    case CryptError::no_memory:
        return STATUS_NO_MEMORY;
    case CryptError::bad_key:
        return STATUS_INVALID_PARAMETER;
    case CryptError::bad_signature:
        return STATUS_INVALID_SIGNATURE;
    }
    // Reached only by a value outside the enumeration, since the switch names each enumerator.
    return STATUS_INVALID_PARAMETER;
}

bool same(LPCWSTR text, LPCWSTR name) {
    return text != nullptr && std::wcscmp(text, name) == 0;
}

// Hands out a new hash object for state.
NTSTATUS hand_out(plat::Outcome<std::unique_ptr<Sha256State>, CryptError> made,
                  BCRYPT_HASH_HANDLE* phHash) {
    if (!made.ok()) return status_of(made.error);
    // If this allocation fails, the state is not lost: made goes out of scope on return and frees
    // it.
    auto* hash = new (std::nothrow) BCryptHashObject{std::move(made.value)};
    if (!hash) return STATUS_NO_MEMORY;
    *phHash = hash;
    return STATUS_SUCCESS;
}

} // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                     LPCWSTR pszImplementation, ULONG dwFlags) {
    if (phAlgorithm == nullptr || pszImplementation != nullptr || dwFlags != 0)
        return STATUS_INVALID_PARAMETER;
    *phAlgorithm = nullptr;
    // The comparison is exact, case included, and a null identifier matches neither name, so it
    // ends as STATUS_NOT_FOUND.
    const bool sha256 = same(pszAlgId, BCRYPT_SHA256_ALGORITHM);
    if (!sha256 && !same(pszAlgId, BCRYPT_ED25519_ALGORITHM)) return STATUS_NOT_FOUND;
    // The caller names the missing library to the user; the loader's reason stays with
    // openssl::load_failure().
    if (!plat::crypt::openssl::library()) return STATUS_DLL_NOT_FOUND;
    const Algorithm algorithm = sha256 ? Algorithm::sha256 : Algorithm::ed25519;
    auto* provider = new (std::nothrow) BCryptAlgorithmObject{algorithm};
    if (!provider) return STATUS_NO_MEMORY;
    *phAlgorithm = provider;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags) {
    if (hAlgorithm == nullptr) return STATUS_INVALID_HANDLE;
    if (dwFlags != 0) return STATUS_INVALID_PARAMETER;
    // Hashes and keys keep no pointer to their provider, so those already made go on working after
    // this.
    delete hAlgorithm;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash,
                          PUCHAR pbHashObject, ULONG cbHashObject, PUCHAR pbSecret, ULONG cbSecret,
                          ULONG dwFlags) {
    if (hAlgorithm == nullptr || hAlgorithm->algorithm != Algorithm::sha256)
        return STATUS_INVALID_HANDLE;
    // The hash object is allocated here, so a caller that brings its own object buffer is refused
    // rather than left thinking the buffer is in use.
    if (phHash == nullptr || pbHashObject != nullptr || cbHashObject != 0 || dwFlags != 0)
        return STATUS_INVALID_PARAMETER;
    *phHash = nullptr;
    // A secret asks for a keyed hash. Refusing it keeps the caller from taking a plain SHA-256
    // digest for one.
    if (pbSecret != nullptr || cbSecret != 0) return STATUS_NOT_SUPPORTED;
    return hand_out(Sha256State::start(), phHash);
}

NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags) {
    if (hHash == nullptr || !hHash->state) return STATUS_INVALID_HANDLE;
    // A null pbInput is accepted with a length of 0; Sha256State::add then returns before it uses
    // the pointer.
    if ((pbInput == nullptr && cbInput > 0) || dwFlags != 0) return STATUS_INVALID_PARAMETER;
    return status_of(hHash->state->add(pbInput, cbInput));
}

NTSTATUS BCryptDuplicateHash(BCRYPT_HASH_HANDLE hHash, BCRYPT_HASH_HANDLE* phNewHash,
                             PUCHAR pbHashObject, ULONG cbHashObject, ULONG dwFlags) {
    if (hHash == nullptr || !hHash->state) return STATUS_INVALID_HANDLE;
    if (phNewHash == nullptr || pbHashObject != nullptr || cbHashObject != 0 || dwFlags != 0)
        return STATUS_INVALID_PARAMETER;
    *phNewHash = nullptr;
    // The copy has a digest context of its own, so finishing or destroying one handle leaves the
    // other as it was.
    return hand_out(hHash->state->duplicate(), phNewHash);
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput,
                          ULONG dwFlags) {
    if (hHash == nullptr || !hHash->state) return STATUS_INVALID_HANDLE;
    // The size must be exactly 32, not just large enough: 64 is refused. A refusal here leaves the
    // state in place, so the caller can try again with the right buffer.
    if (pbOutput == nullptr || cbOutput != kSha256DigestSize || dwFlags != 0)
        return STATUS_INVALID_PARAMETER;
    const CryptError error = hHash->state->finish(pbOutput);
    // The state goes even when finish failed, so a second finish, or more data, gets
    // STATUS_INVALID_HANDLE.
    hHash->state.reset();
    return status_of(error);
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash) {
    if (hHash == nullptr) return STATUS_INVALID_HANDLE;
    delete hHash;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE hImportKey,
                             LPCWSTR pszBlobType, BCRYPT_KEY_HANDLE* phKey, PUCHAR pbInput,
                             ULONG cbInput, ULONG dwFlags) {
    if (hAlgorithm == nullptr || hAlgorithm->algorithm != Algorithm::ed25519 ||
        hImportKey != nullptr)
        return STATUS_INVALID_HANDLE;
    if (phKey == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
    *phKey = nullptr;
    if (!same(pszBlobType, BCRYPT_ED25519_PUBLIC_BLOB)) return STATUS_NOT_SUPPORTED;
    // The blob is the bare 32-byte key without a header; import takes no length, so the size has
    // to be checked here.
    if (pbInput == nullptr || cbInput != Ed25519Key::key_size) return STATUS_INVALID_PARAMETER;
    auto imported = Ed25519Key::import(pbInput);
    if (!imported.ok()) return status_of(imported.error);
    auto* key = new (std::nothrow) BCryptKeyObject{std::move(imported.value)};
    if (!key) return STATUS_NO_MEMORY;
    *phKey = key;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptVerifySignature(BCRYPT_KEY_HANDLE hKey, PVOID pPaddingInfo, PUCHAR pbHash,
                               ULONG cbHash, PUCHAR pbSignature, ULONG cbSignature, ULONG dwFlags) {
    if (hKey == nullptr) return STATUS_INVALID_HANDLE;
    if (pPaddingInfo != nullptr || (pbHash == nullptr && cbHash > 0) || pbSignature == nullptr ||
        dwFlags != 0)
        return STATUS_INVALID_PARAMETER;
    // A signature of another length is no signature of this key.
    if (cbSignature != Ed25519Key::signature_size) return STATUS_INVALID_SIGNATURE;
    // An empty message may come as a null pointer. verify then gets the address of this byte with
    // a length of 0, so the byte never counts as part of the message.
    static const unsigned char kNoMessage = 0;
    // Despite its name, pbHash holds the message itself: verify passes it on undigested, because
    // Ed25519 does its own hashing.
    return status_of(hKey->key->verify(pbHash ? pbHash : &kNoMessage, cbHash, pbSignature));
}

NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey) {
    if (hKey == nullptr) return STATUS_INVALID_HANDLE;
    delete hKey;
    return STATUS_SUCCESS;
}
