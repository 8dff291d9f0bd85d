/*
 * Writes the delta index as lines of text and reads such text back strictly. Order carries the
 * structure: a copy or patch line belongs to the latest file line above it. The Take helpers cut
 * one field after another off the front of a line, and a single refused field or line makes the
 * whole parse give nullopt.
 */
#include "update/delta_index.h"

#include "update/hex_text.h"
#include "update/manifest_name.h"
#include "update/text_lines.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader = "tlg-delta-index 1";
constexpr std::string_view kFile = "file ";
constexpr std::string_view kCopy = "copy ";
constexpr std::string_view kPatch = "patch ";
// Two hex digits a byte: 64 for the 32 bytes of a SHA-256.
constexpr std::size_t kDigestDigits = 2 * sizeof(Sha256Digest);
constexpr std::uint32_t kMaxSize = 0x7FFFFFFF; // what a manifest size can state

// Takes a field ending with a blank (or, for the last one, the line's end) off the front.
bool TakeField(std::string_view& line, std::string_view& field, bool last) {
    // The last field is all that remains, blanks included, so extra text after a size fails the
    // number check instead of being ignored.
    if (last) {
        field = line;
        line = {};
        return true;
    }
    // Two blanks in a row give an empty field, which the digest and size checks both refuse.
    const std::size_t end = line.find(' ');
    if (end == std::string_view::npos) return false;
    field = line.substr(0, end);
    line.remove_prefix(end + 1);
    return true;
}

bool TakeDigest(std::string_view& line, Sha256Digest& digest, bool last = false) {
    std::string_view field;
    if (!TakeField(line, field, last) || field.size() != kDigestDigits) return false;
    const auto read = ReadHexBytes<sizeof(Sha256Digest)>(field);
    if (!read) return false;
    digest = *read;
    return true;
}

bool TakeSize(std::string_view& line, std::uint32_t& size, bool last = false) {
    std::string_view field;
    // Each size has one spelling: "0" passes, while "007" and an empty field do not.
    if (!TakeField(line, field, last) || field.empty() || (field[0] == '0' && field.size() > 1))
        return false;
    // The number must fill the field: "12x" stops at the x and is refused. 4294967296 overflows 32
    // bits and gives an error; 2147483648 fits but exceeds kMaxSize.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), size);
    return error == std::errc() && end == field.data() + field.size() && size <= kMaxSize;
}

bool TakeObject(std::string_view& line, DeltaObject& object) {
    return TakeDigest(line, object.digest) && TakeSize(line, object.uSize, true);
}

void AppendObject(std::string& text, const DeltaObject& object) {
    text.append(HexText(object.digest)).append(" ").append(std::to_string(object.uSize));
}

} // namespace

// Nothing is checked here, so the caller must keep names, sizes and counts within the limits
// ParseDeltaIndex enforces.
std::string FormatDeltaIndex(const DeltaIndex& index) {
    std::string text;
    text.append(kHeader).append("\n");
    for (const auto& [name, file] : index.files) {
        text.append(kFile).append(HexText(file.digest)).append(" ");
        text.append(std::to_string(file.uSize)).append(" ").append(name).append("\n");
        if (file.copy) {
            text.append(kCopy);
            AppendObject(text, *file.copy);
            text.append("\n");
        }
        for (const auto& [base, patch] : file.patches) {
            text.append(kPatch).append(HexText(base)).append(" ");
            AppendObject(text, patch);
            text.append("\n");
        }
    }
    return text;
}

std::optional<DeltaIndex> ParseDeltaIndex(std::string_view text) {
    if (text.size() > kMaxDeltaIndexBytes) return std::nullopt;
    DeltaIndex index;
    std::string_view line;
    if (!TakeLine(text, line) || line != kHeader) return std::nullopt;
    // Null until the first file line, which is how a copy or patch line ahead of it gets refused.
    DeltaFile* file = nullptr;
    // A header with nothing after it is a valid index without files.
    while (!text.empty()) {
        if (!TakeLine(text, line)) return std::nullopt;
        if (line.starts_with(kFile)) {
            line.remove_prefix(kFile.size());
            DeltaFile next;
            if (!TakeDigest(line, next.digest) || !TakeSize(line, next.uSize)) return std::nullopt;
            // Digest and size have been cut off, so the name is the whole rest of the line, blanks
            // included.
            const std::string name(line);
            if (!IsSafeManifestName(name.c_str())) return std::nullopt;
            // Strictly rising names: no name twice, and one order for every index.
            if (!index.files.empty() && !(index.files.rbegin()->first < name)) return std::nullopt;
            if (index.files.size() == kMaxDeltaFiles) return std::nullopt;
            // The name sorts after those already held, so the end is its place; the lines that
            // follow fill this entry through file.
            file = &index.files.emplace_hint(index.files.end(), name, next)->second;
        } else if (line.starts_with(kCopy)) {
            line.remove_prefix(kCopy.size());
            DeltaObject copy;
            // One copy, before the file's patches.
            if (file == nullptr || file->copy || !file->patches.empty() || !TakeObject(line, copy))
                return std::nullopt;
            file->copy = copy;
        } else if (line.starts_with(kPatch)) {
            line.remove_prefix(kPatch.size());
            Sha256Digest base;
            DeltaObject patch;
            if (file == nullptr || !TakeDigest(line, base) || !TakeObject(line, patch))
                return std::nullopt;
            // A patch from the file's own digest would lead to the content already there.
            if (base == file->digest || file->patches.size() == kMaxPatchesPerFile)
                return std::nullopt;
            // Bases must rise strictly as well, so no base has two patches.
            if (!file->patches.empty() && !(file->patches.rbegin()->first < base))
                return std::nullopt;
            file->patches.emplace_hint(file->patches.end(), base, patch);
        } else {
            return std::nullopt;
        }
    }
    return index;
}

std::string DeltaObjectPath(const Sha256Digest& digest) {
    return std::string(kDeltaObjectFolder) + "/" + HexText(digest);
}
