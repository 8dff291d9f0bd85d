#include "update/verified_files.h"

#include "update/hex_text.h"

#include <charconv>
#include <optional>

namespace {

constexpr std::string_view kHeader = "tlg-verified-files 1\n";

// Takes the number before the next blank off the front of line; it must be spelled as
// std::to_string spells it.
template <class Number> bool TakeNumber(std::string_view& line, Number& number) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view text = line.substr(0, blank);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(number) != text)
        return false;
    line.remove_prefix(blank + 1);
    return true;
}

std::optional<std::pair<std::string_view, VerifiedFile>> ReadLine(std::string_view line) {
    VerifiedFile file;
    if (!TakeNumber(line, file.identity.iSize) || !TakeNumber(line, file.identity.iModified) ||
        !TakeNumber(line, file.identity.uDevice) || !TakeNumber(line, file.identity.uNumber))
        return std::nullopt;
    constexpr std::size_t digits = 2 * sizeof(Sha256Digest);
    if (line.size() < digits + 2 || line[digits] != ' ') return std::nullopt;
    const auto digest = ReadHexBytes<sizeof(Sha256Digest)>(line.substr(0, digits));
    if (!digest) return std::nullopt;
    file.digest = *digest;
    return std::make_pair(line.substr(digits + 1), file);
}

} // namespace

VerifiedFiles ParseVerifiedFiles(std::string_view text) {
    VerifiedFiles files;
    if (!text.starts_with(kHeader)) return {};
    text.remove_prefix(kHeader.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};
        const auto entry = ReadLine(text.substr(0, end));
        if (!entry || (!files.empty() && !(files.rbegin()->first < entry->first))) return {};
        files.emplace_hint(files.end(), entry->first, entry->second);
        text.remove_prefix(end + 1);
    }
    return files;
}

std::string FormatVerifiedFiles(const VerifiedFiles& files) {
    std::string text(kHeader);
    for (const auto& [name, file] : files) {
        const FileIdentity& id = file.identity;
        text.append(std::to_string(id.iSize)).append(" ");
        text.append(std::to_string(id.iModified)).append(" ");
        text.append(std::to_string(id.uDevice)).append(" ");
        text.append(std::to_string(id.uNumber)).append(" ");
        text.append(HexText(file.digest)).append(" ").append(name).append("\n");
    }
    return text;
}
