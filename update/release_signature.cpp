/*
 * Formats, parses and verifies the release signature file. Reading starts in ReadSignatureFile,
 * which splits off the last line, tries the keys on the bytes before it and parses those bytes
 * only once a key has verified them. The parser takes lines from the front of a shrinking view in
 * the order in which FormatSignedList writes them, so a change to either needs the matching change
 * in the other.
 */
#include "update/release_signature.h"

#include "update/hex_text.h"
#include "update/text_lines.h"
#include "update/utc_time.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader = "tlg-release-signature 2";
constexpr std::string_view kProduct = "product ";
constexpr std::string_view kChannel = "channel ";
constexpr std::string_view kExpires = "expires ";
constexpr std::string_view kSerial = "serial ";
constexpr std::string_view kManifest = "manifest ";
constexpr std::string_view kIndex = "index ";
constexpr std::string_view kLaterField = "x-";
constexpr std::string_view kFile = "file ";
constexpr std::string_view kSignature = "signature ";
constexpr std::size_t kDigestDigits = 2 * sizeof(Sha256Digest);
constexpr std::size_t kLongestName = 64;

// The value of a line "<key><value>"; false when the line has another key.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // substr stops at the line's end, so a line shorter than the key compares unequal.
    if (line.substr(0, key.size()) != key) return false;
    value = line.substr(key.size());
    return true;
}

// The value of the next line, which must have the key.
bool TakeValue(std::string_view& text, std::string_view key, std::string_view& value) {
    std::string_view line;
    return TakeLine(text, line) && ValueOf(line, key, value);
}

// Whether the next line has the key, without taking it.
bool NextLineHas(std::string_view text, std::string_view key) {
    return text.substr(0, key.size()) == key;
}

// A later field: "x-", a name of lower-case letters, digits and "-", and then nothing or a
// blank and a value.
bool IsLaterField(std::string_view line) {
    if (!line.starts_with(kLaterField)) return false;
    const std::size_t end = line.find(' ');
    // Without a blank, end is npos and the oversized count is cut to the rest of the line. For
    // "x-note 1", end is 6 and the count 4, giving "note"; "x- 1" gives an empty name.
    const std::string_view name = line.substr(kLaterField.size(), end - kLaterField.size());
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// A "file" line's value: the digest, one blank and a name that is not empty.
bool ReadFileLine(std::string_view value, std::string_view& name, Sha256Digest& digest) {
    // 64 digits, the blank and at least one name byte make 66; testing the size first keeps the
    // index in range.
    if (value.size() < kDigestDigits + 2 || value[kDigestDigits] != ' ') return false;
    const auto read = ReadHexBytes<sizeof(Sha256Digest)>(value.substr(0, kDigestDigits));
    if (!read) return false;
    digest = *read;
    name = value.substr(kDigestDigits + 1);
    return true;
}

} // namespace

bool ReadReleaseSerial(std::string_view text, std::uint64_t& serial) {
    // from_chars alone would accept "007"; refusing leading zeros keeps one spelling per number.
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serial);
    // Text left over, as in "12a", and values beyond 64 bits are refused. serial may already hold
    // 12 when the answer is false.
    return error == std::errc() && end == text.data() + text.size();
}

bool IsReleaseName(std::string_view text) {
    if (text.empty() || text.size() > kLongestName) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

std::string FormatSignedList(const SignedRelease& release) {
    std::string text;
    text.append(kHeader).append("\n");
    text.append(kProduct).append(release.strProduct).append("\n");
    text.append(kChannel).append(release.strChannel).append("\n");
    text.append(kExpires).append(FormatUtcTime(release.iExpires)).append("\n");
    text.append(kSerial).append(std::to_string(release.uSerial)).append("\n");
    text.append(kManifest).append(HexText(release.manifestDigest)).append("\n");
    if (release.indexDigest) text.append(kIndex).append(HexText(*release.indexDigest)).append("\n");
    for (const std::string& field : release.laterFields)
        text.append(field).append("\n");
    // The map iterates in rising byte order without duplicates, which is what ParseSignedList
    // demands of file lines.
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
    if (!TakeValue(text, kProduct, value) || !IsReleaseName(value)) return std::nullopt;
    release.strProduct = value;
    if (!TakeValue(text, kChannel, value) || !IsReleaseName(value)) return std::nullopt;
    release.strChannel = value;
    if (!TakeValue(text, kExpires, value)) return std::nullopt;
    const std::optional<std::int64_t> expires = ReadUtcTime(value);
    if (!expires) return std::nullopt;
    release.iExpires = *expires;
    if (!TakeValue(text, kSerial, value) || !ReadReleaseSerial(value, release.uSerial))
        return std::nullopt;
    if (!TakeValue(text, kManifest, value)) return std::nullopt;
    const auto manifest = ReadHexBytes<sizeof(Sha256Digest)>(value);
    if (!manifest) return std::nullopt;
    release.manifestDigest = *manifest;
    if (NextLineHas(text, kIndex)) {
        TakeValue(text, kIndex, value);
        release.indexDigest = ReadHexBytes<sizeof(Sha256Digest)>(value);
        // A malformed index refuses the whole list, so an empty indexDigest in a parsed release
        // means that the line was absent.
        if (!release.indexDigest) return std::nullopt;
    }
    // The first line without "x-" ends this loop; after it only file lines are accepted, so a
    // later field among them is refused.
    while (NextLineHas(text, kLaterField)) {
        if (!TakeLine(text, line) || !IsLaterField(line)) return std::nullopt;
        release.laterFields.emplace_back(line);
    }
    while (!text.empty()) {
        std::string_view name;
        Sha256Digest digest;
        if (!TakeValue(text, kFile, value) || !ReadFileLine(value, name, digest))
            return std::nullopt;
        // Strictly rising names: no name twice, and one order for every list.
        if (!release.files.empty() && !(release.files.rbegin()->first < name)) return std::nullopt;
        release.files.emplace_hint(release.files.end(), name, digest);
    }
    return release;
}

bool SplitSignatureFile(std::string_view file, std::string_view& signedList,
                        Ed25519Signature& signature) {
    // The signature line is the last line; everything before it is the signed part.
    if (file.empty() || file.back() != '\n') return false;
    // Searching from size - 2 skips the final line feed. In the 18 bytes of "list\nsignature ab\n"
    // it starts at 16 and finds 4, so the last line is the 12 bytes from 5. For a lone line feed
    // the position wraps to npos, the last line comes out empty and ValueOf refuses it.
    const std::size_t start = file.rfind('\n', file.size() - 2);
    if (start == std::string_view::npos) return false;
    std::string_view value;
    if (!ValueOf(file.substr(start + 1, file.size() - start - 2), kSignature, value)) return false;
    const auto read = ReadHexBytes<sizeof(Ed25519Signature)>(value);
    if (!read) return false;
    // The line feed at start is part of the signed bytes, so it is kept. signedList is a view into
    // file and must not outlive its buffer.
    signedList = file.substr(0, start + 1);
    signature = *read;
    return true;
}

std::optional<SignedRelease> ReadSignatureFile(std::string_view file,
                                               const std::vector<Ed25519PublicKey>& keys) {
    std::string_view signedList;
    Ed25519Signature signature;
    if (!SplitSignatureFile(file, signedList, signature)) return std::nullopt;
    // The first key that verifies decides: if the list then fails to parse, no other key is tried.
    // Without keys the result is empty.
    for (const Ed25519PublicKey& key : keys)
        if (VerifyEd25519(key, signedList, signature)) return ParseSignedList(signedList);
    return std::nullopt;
}
