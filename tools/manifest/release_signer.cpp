/*
 * Puts a release under one signature: the manifest's digest, the serial and the digest of each
 * file go into one signed list, which the key then signs. The signature file is assigned only
 * after every step has succeeded.
 */
#include "tools/manifest/release_signer.h"

#include "update/release_signature.h"

bool SignRelease(const std::vector<ReleaseFile>& files, std::string_view manifest,
                 std::uint64_t serial, const SigningKey& key, std::string& signatureFile,
                 std::string& error) {
    SignedRelease release;
    release.uSerial = serial;
    const auto manifestDigest = Sha256(manifest.data(), manifest.size());
    if (!manifestDigest) {
        error = "cannot compute the manifest's SHA-256 digest";
        return false;
    }
    release.manifestDigest = *manifestDigest;
    for (const ReleaseFile& file : files) {
        if (!file.sha256) {
            error = file.strName + ": listed without its SHA-256 digest";
            return false;
        }
        release.files.emplace(file.strName, *file.sha256);
    }
    // The same string is signed and then stored, so the signature covers exactly the bytes in the
    // file.
    const std::string signedList = FormatSignedList(release);
    const auto signature = key.Sign(signedList);
    if (!signature) {
        error = "cannot sign the release";
        return false;
    }
    signatureFile = FormatSignatureFile(signedList, *signature);
    return true;
}
