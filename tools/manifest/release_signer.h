// The signature file of a release (the format is in update/release_signature.h).
#pragma once

#include "tools/manifest/release_manifest.h"
#include "tools/manifest/signing_key.h"
#include "update/sha256.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a signature says of its release beside the digests of its files.
struct ReleaseTerms {
    std::string strProduct;
    std::string strChannel;
    std::int64_t iExpires = 0; // seconds since 1970 UTC
    std::uint64_t uSerial = 0;
    std::optional<Sha256Digest> indexDigest; // the delta index beside the manifest, if any
};

// The signature file for the manifest text of files (listed with their SHA-256 digests) under
// terms, signed with key. False with a reason in error when a digest is missing, a term cannot
// be written or the signature cannot be made.
bool SignRelease(const std::vector<ReleaseFile>& files, std::string_view manifest,
                 const ReleaseTerms& terms, const SigningKey& key, std::string& signatureFile,
                 std::string& error);

// The signature file of the same release (product, channel, manifest, files and every other
// signed field as in oldFile) with a new expiry and a new serial, which must be higher than
// the old one, signed with key: the vendor's regular step that keeps a release current
// without reading its files. The old signature is not checked, so a release signed with a key
// being retired can be signed again with its successor.
bool ResignRelease(std::string_view oldFile, std::int64_t expires, std::uint64_t serial,
                   const SigningKey& key, std::string& signatureFile, std::string& error);

// The serial of a signature file, for a re-sign's default of the next one; empty when the
// file is no signature file.
std::optional<std::uint64_t> SignedSerial(std::string_view file);
