#include "update/manifest.h"

#include <climits>

namespace {

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digit run at line[pos]; pos moves past it. An empty run is 0. False when the run
// is longer than the format allows or its value does not fit an int: such a number can never
// be a real size or checksum, and cutting or wrapping it could make it look like one.
bool ReadDigits(std::string_view line, std::size_t& pos, int& value) {
    const std::size_t start = pos;
    long long v = 0;
    while (pos < line.size() && IsDigit(line[pos])) {
        if (pos - start == kMaxManifestDigits) return false;
        v = v * 10 + (line[pos] - '0');
        if (v > INT_MAX) return false;
        ++pos;
    }
    value = static_cast<int>(v);
    return true;
}

} // namespace

std::string_view NextManifestLine(const char* manifest, int length, int& pos) {
    if (pos < 0 || pos >= length) {
        pos = length < 0 ? 0 : length;
        return {};
    }
    int end = pos;
    while (end < length && !IsLineBreak(manifest[end]))
        ++end;
    const std::string_view line(manifest + pos, static_cast<std::size_t>(end - pos));
    while (end < length && IsLineBreak(manifest[end]))
        ++end;
    pos = end;
    return line;
}

std::optional<ManifestEntry> ParseManifestLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));

    ManifestEntry entry;
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) {
        if (line.size() > kMaxManifestLine) return std::nullopt;
        entry.strName = line;
        entry.iSize = kDefaultManifestSize;
        return entry;
    }

    std::size_t pos = semicolon + 1;
    if (!ReadDigits(line, pos, entry.iSize)) return std::nullopt;
    // One byte ends the size, whatever it is (the second ";" of a well-formed line).
    if (pos < line.size()) {
        ++pos;
        if (!ReadDigits(line, pos, entry.iChecksum)) return std::nullopt;
    }
    if (pos > kMaxManifestLine) return std::nullopt;
    entry.strName = line.substr(0, semicolon);
    return entry;
}

std::optional<ServerUrl> SplitServerUrl(std::string_view url) {
    if (url.empty() || url.find("127.0.0.1") != std::string_view::npos) return std::nullopt;

    std::string_view rest = url;
    constexpr std::string_view plain = "http://";
    constexpr std::string_view secure = "https://";
    ServerUrl server;
    if (rest.starts_with(plain)) {
        rest.remove_prefix(plain.size());
    } else if (rest.starts_with(secure)) {
        rest.remove_prefix(secure.size());
        server.bSecure = 1;
    }

    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        server.strHost = rest;
        return server;
    }
    server.strHost = rest.substr(0, slash);
    std::string_view path = rest.substr(slash);
    if (path.ends_with('/')) path.remove_suffix(1);
    server.strPath = path;
    return server;
}

std::string AppendUrlPart(std::string_view path, std::string_view name) {
    std::string object;
    object.reserve(path.size() + 1 + name.size());
    object += path;
    if (!path.empty() && !path.ends_with('/')) object += '/';
    object += name;
    return object;
}
