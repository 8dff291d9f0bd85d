/*
 * Writes and reads the signed list as text. Reading takes lines off the front of a string_view and
 * gives an empty result at the first one out of form. ReadSignatureFile splits off the last line,
 * tests its signature against the keys and only then hands the very bytes it verified to
 * ParseSignedList. Both directions share the key constants below.
 */
#include "update/release_signature.h"

#include "update/hex_text.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader = "tlg-release-signature 1";
// The blank belongs to the key, so ValueOf returns the value without it.
constexpr std::string_view kSerial = "serial ";
constexpr std::string_view kManifest = "manifest ";
constexpr std::string_view kFile = "file ";
constexpr std::string_view kSignature = "signature ";
constexpr std::size_t kDigestDigits = 2 * sizeof(Sha256Digest);

// Takes the next line, without its line feed, off the front of text; false when no line
// feed ends it.
bool TakeLine(std::string_view& text, std::string_view& line) {
    // A rest without a line feed is refused, so a list cut off in mid-line fails.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

// The value of a line "<key><value>"; false when the line has another key.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // substr stops at the line's end, so a line shorter than the key compares unequal instead of
    // throwing.
    if (line.substr(0, key.size()) != key) return false;
    value = line.substr(key.size());
    return true;
}

// A "file" line's value: the digest, one blank and a name that is not empty.
bool ReadFileLine(std::string_view value, std::string_view& name, Sha256Digest& digest) {
    // The least size is 66: 64 digits, the blank and one character of name. It is tested first so
    // that index 64 exists.
    if (value.size() < kDigestDigits + 2 || value[kDigestDigits] != ' ') return false;
    const auto read = ReadHexBytes<sizeof(Sha256Digest)>(value.substr(0, kDigestDigits));
    if (!read) return false;
    digest = *read;
    name = value.substr(kDigestDigits + 1);
    return true;
}

} // namespace

bool ReadReleaseSerial(std::string_view text, std::uint64_t& serial) {
    // from_chars would read "007" as 7, giving one serial several spellings.
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serial);
    // "12a" stops short of the end and fails, but serial then already holds 12: use it only after
    // true.
    return error == std::errc() && end == text.data() + text.size();
}

std::string FormatSignedList(const SignedRelease& release) {
    std::string text;
    text.append(kHeader).append("\n");
    text.append(kSerial).append(std::to_string(release.uSerial)).append("\n");
    text.append(kManifest).append(HexText(release.manifestDigest)).append("\n");
    // The map runs in byte order, the rising order ParseSignedList demands.
    for (const auto& [name, digest] : release.files)
        text.append(kFile).append(HexText(digest)).append(" ").append(name).append("\n");
    return text;
}

std::string FormatSignatureFile(std::string_view signedList, const Ed25519Signature& signature) {
    std::string text(signedList);
    text.append(kSignature).append(HexText(signature)).append("\n");
    return text;
}

std::optional<SignedRelease> ParseSignedList(std::string_view text) {
    SignedRelease release;
    std::string_view line, value;
    if (!TakeLine(text, line) || line != kHeader) return std::nullopt;
    if (!TakeLine(text, line) || !ValueOf(line, kSerial, value) ||
        !ReadReleaseSerial(value, release.uSerial))
        return std::nullopt;
    if (!TakeLine(text, line) || !ValueOf(line, kManifest, value)) return std::nullopt;
    const auto manifest = ReadHexBytes<sizeof(Sha256Digest)>(value);
    if (!manifest) return std::nullopt;
    release.manifestDigest = *manifest;
    while (!text.empty()) {
        std::string_view name;
        Sha256Digest digest;
        if (!TakeLine(text, line) || !ValueOf(line, kFile, value) ||
            !ReadFileLine(value, name, digest))
            return std::nullopt;
        // Strictly rising names: no name twice, and one order for every list.
        if (!release.files.empty() && !(release.files.rbegin()->first < name)) return std::nullopt;
        release.files.emplace_hint(release.files.end(), name, digest);
    }
    return release;
}

std::optional<SignedRelease> ReadSignatureFile(std::string_view file,
                                               const std::vector<Ed25519PublicKey>& keys) {
    // The signature line is the last line; everything before it is the signed part.
    if (file.empty() || file.back() != '\n') return std::nullopt;
    // Starts before the final line feed. A file of one line feed wraps to npos, finds that feed at
    // 0 and fails in ValueOf on an empty line.
    const std::size_t start = file.rfind('\n', file.size() - 2);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view signedList = file.substr(0, start + 1);
    std::string_view value;
    // For "ab\ncd\n" start is 2 and the length 6 - 2 - 2 = 2, which gives "cd" without its line
    // feed.
    if (!ValueOf(file.substr(start + 1, file.size() - start - 2), kSignature, value))
        return std::nullopt;
    const auto signature = ReadHexBytes<sizeof(Ed25519Signature)>(value);
    if (!signature) return std::nullopt;
    // The first key that verifies settles the answer: if the signed text is out of form, the
    // result is empty and no further key is tried.
    for (const Ed25519PublicKey& key : keys)
        if (VerifyEd25519(key, signedList, *signature)) return ParseSignedList(signedList);
    return std::nullopt;
}
