/*
 * Builds the signature file of a release, or renews one from its old file. SignRelease gathers the
 * terms, the manifest's digest and the files' digests into a SignedRelease, while ResignRelease
 * parses that structure back from an existing file and replaces only expiry and serial. Both end
 * in Sign, which formats the list, signs it and joins the two.
 */
#include "tools/manifest/release_signer.h"

#include "update/release_signature.h"
#include "update/utc_time.h"

namespace {

// The latest expiry the file's form can write.
constexpr std::int64_t kLastExpiry = 253402300799; // 9999-12-31T23:59:59Z

// Zero is refused too, so terms whose iExpires was left at its default cannot be signed.
bool CheckTime(std::int64_t expires, std::string& error) {
    if (expires > 0 && expires <= kLastExpiry) return true;
    error = "the expiry must lie between 1970 and the end of 9999";
    return false;
}

bool Sign(const SignedRelease& release, const SigningKey& key, std::string& signatureFile,
          std::string& error) {
    // The same string is signed and written to the file; formatting it a second time would risk
    // signing other bytes than those stored. signatureFile is assigned only once signing has
    // succeeded.
    const std::string signedList = FormatSignedList(release);
    const auto signature = key.Sign(signedList);
    if (!signature) {
        error = "cannot sign the release";
        return false;
    }
    signatureFile = FormatSignatureFile(signedList, *signature);
    return true;
}

std::optional<SignedRelease> SignedListOf(std::string_view file) {
    std::string_view signedList;
    Ed25519Signature signature;
    if (!SplitSignatureFile(file, signedList, signature)) return std::nullopt;
    return ParseSignedList(signedList);
}

} // namespace

bool SignRelease(const std::vector<ReleaseFile>& files, std::string_view manifest,
                 const ReleaseTerms& terms, const SigningKey& key, std::string& signatureFile,
                 std::string& error) {
    if (!IsReleaseName(terms.strProduct) || !IsReleaseName(terms.strChannel)) {
        error = "product and channel must be 1 to 64 letters, digits, '.', '_' or '-'";
        return false;
    }
    if (!CheckTime(terms.iExpires, error)) return false;
    SignedRelease release;
    release.strProduct = terms.strProduct;
    release.strChannel = terms.strChannel;
    release.iExpires = terms.iExpires;
    release.uSerial = terms.uSerial;
    release.indexDigest = terms.indexDigest;
    // The digest covers the text exactly as passed, line breaks included. The caller must pass the
    // text made from these same files, as nothing here compares the two.
    const auto manifestDigest = Sha256(manifest.data(), manifest.size());
    if (!manifestDigest) {
        error = "cannot compute the manifest's SHA-256 digest";
        return false;
    }
    release.manifestDigest = *manifestDigest;
    for (const ReleaseFile& file : files) {
        // Happens when the files were listed by ListRelease without withSha256.
        if (!file.sha256) {
            error = file.strName + ": listed without its SHA-256 digest";
            return false;
        }
        release.files.emplace(file.strName, *file.sha256);
    }
    return Sign(release, key, signatureFile, error);
}

bool ResignRelease(std::string_view oldFile, std::int64_t expires, std::uint64_t serial,
                   const SigningKey& key, std::string& signatureFile, std::string& error) {
    std::optional<SignedRelease> release = SignedListOf(oldFile);
    if (!release) {
        error = "not a release signature file";
        return false;
    }
    // An equal serial is refused as well: after 7, the lowest accepted is 8. The check precedes
    // any change to the parsed release.
    if (serial <= release->uSerial) {
        error = "the new serial must be higher than " + std::to_string(release->uSerial);
        return false;
    }
    if (!CheckTime(expires, error)) return false;
    release->iExpires = expires;
    release->uSerial = serial;
    return Sign(*release, key, signatureFile, error);
}

std::optional<std::uint64_t> SignedSerial(std::string_view file) {
    const std::optional<SignedRelease> release = SignedListOf(file);
    if (!release) return std::nullopt;
    return release->uSerial;
}
