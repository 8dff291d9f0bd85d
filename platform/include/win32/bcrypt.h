// Cryptography Next Generation (CNG) primitives: SHA-256 digests, and Ed25519 signatures as the
// layer's own addition (CNG has no Ed25519). The cryptographic library is opened at the first
// BCryptOpenAlgorithmProvider, not at the start of the process.
//
// Hash and key objects are always kept by the layer: pass a null object buffer of size 0 where
// CNG takes one. Inputs are PUCHAR as in CNG; they are only read.
#pragma once

#include "win32/base.h"

using NTSTATUS = LONG;
using UCHAR = unsigned char;
using PUCHAR = UCHAR*;
using PVOID = void*;
using WCHAR = wchar_t;
using LPCWSTR = const WCHAR*;

constexpr bool NT_SUCCESS(NTSTATUS status) {
    return status >= 0;
}

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS STATUS_NO_MEMORY = static_cast<NTSTATUS>(0xC0000017);
constexpr NTSTATUS STATUS_NOT_SUPPORTED = static_cast<NTSTATUS>(0xC00000BB);
constexpr NTSTATUS STATUS_DLL_NOT_FOUND = static_cast<NTSTATUS>(0xC0000135);
constexpr NTSTATUS STATUS_NOT_FOUND = static_cast<NTSTATUS>(0xC0000225);
constexpr NTSTATUS STATUS_INVALID_SIGNATURE = static_cast<NTSTATUS>(0xC000A000);

struct BCryptAlgorithmObject;
struct BCryptHashObject;
struct BCryptKeyObject;
using BCRYPT_ALG_HANDLE = BCryptAlgorithmObject*;
using BCRYPT_HASH_HANDLE = BCryptHashObject*;
using BCRYPT_KEY_HANDLE = BCryptKeyObject*;

#define BCRYPT_SHA256_ALGORITHM L"SHA256"

// The layer's own: Ed25519 (RFC 8032, pure EdDSA). Its public key is imported as the blob
// BCRYPT_ED25519_PUBLIC_BLOB, the key's 32 bytes as RFC 8032 writes them; BCryptVerifySignature
// takes the whole message where CNG takes a hash (Ed25519 hashes the message itself) and the
// signature's 64 bytes.
#define BCRYPT_ED25519_ALGORITHM L"ED25519"
#define BCRYPT_ED25519_PUBLIC_BLOB L"ED25519PUBLICBLOB"

// The digest's size in bytes.
constexpr ULONG kSha256DigestSize = 32;

// Opens algorithm (BCRYPT_SHA256_ALGORITHM or BCRYPT_ED25519_ALGORITHM) with the default
// implementation (null) and no flags. STATUS_NOT_FOUND for another algorithm;
// STATUS_DLL_NOT_FOUND when the cryptographic library cannot be opened.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                     LPCWSTR pszImplementation, ULONG dwFlags);
// Closes a provider; its hashes and keys stay usable until they are destroyed.
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags);

// Starts a digest with a SHA-256 provider; no secret (HMAC) and no flags.
NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash,
                          PUCHAR pbHashObject, ULONG cbHashObject, PUCHAR pbSecret, ULONG cbSecret,
                          ULONG dwFlags);
// Adds cbInput bytes to the digest.
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags);
// A second digest with every byte added so far, which goes on independently: the way to read a
// digest while more bytes may still follow.
NTSTATUS BCryptDuplicateHash(BCRYPT_HASH_HANDLE hHash, BCRYPT_HASH_HANDLE* phNewHash,
                             PUCHAR pbHashObject, ULONG cbHashObject, ULONG dwFlags);
// Writes the digest (cbOutput must be its size); the hash takes nothing more afterwards
// (STATUS_INVALID_HANDLE) and is only destroyed.
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG dwFlags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash);

// Imports a public key with an Ed25519 provider: no import key, blob type
// BCRYPT_ED25519_PUBLIC_BLOB, no flags. STATUS_INVALID_PARAMETER for a blob that is no key.
NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE hImportKey,
                             LPCWSTR pszBlobType, BCRYPT_KEY_HANDLE* phKey, PUCHAR pbInput,
                             ULONG cbInput, ULONG dwFlags);
// STATUS_SUCCESS when pbSignature is the key's signature over the message pbHash;
// STATUS_INVALID_SIGNATURE when it is not. No padding information and no flags.
NTSTATUS BCryptVerifySignature(BCRYPT_KEY_HANDLE hKey, PVOID pPaddingInfo, PUCHAR pbHash,
                               ULONG cbHash, PUCHAR pbSignature, ULONG cbSignature, ULONG dwFlags);
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey);
