#include "registry/hive.h"

#include <algorithm>
#include <charconv>

namespace plat::registry {

namespace {

constexpr std::string_view kHeader = "tlg-registry 1";

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool needs_escape(unsigned char c) {
    return c <= ' ' || c > '~' || c == '%';
}

void append_escaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (needs_escape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower-case digits are not written, so they are not read either
}

// Undoes append_escaped; nullopt on a bad or needless escape, so that each byte string has
// exactly one written form.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (needs_escape(c)) return std::nullopt;
            out += static_cast<char>(c);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_digit(text[i + 1]);
        const int lo = hex_digit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
        if (!needs_escape(byte)) return std::nullopt;
        out += static_cast<char>(byte);
        i += 2;
    }
    return out;
}

std::optional<std::uint32_t> parse_type(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint32_t type = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return type;
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

std::string normal_key_path(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t end = std::min(path.find('\\', i), path.size());
        if (end > i) {
            if (!out.empty()) out += '\\';
            out += path.substr(i, end - i);
        }
        i = end + 1;
    }
    return out;
}

const Key* Hive::find_key(std::string_view path) const {
    for (const Key& key : keys_)
        if (same_name(key.path, path)) return &key;
    return nullptr;
}

bool Hive::has_key(std::string_view path) const {
    if (path.empty()) return true;
    for (const Key& key : keys_) {
        if (same_name(key.path, path)) return true;
        if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
            same_name(std::string_view(key.path).substr(0, path.size()), path))
            return true;
    }
    return false;
}

Key& Hive::ensure_key(std::string_view path) {
    for (Key& key : keys_)
        if (same_name(key.path, path)) return key;
    keys_.push_back(Key{std::string(path), {}});
    return keys_.back();
}

const Value* Hive::find_value(std::string_view path, std::string_view name) const {
    const Key* key = find_key(path);
    if (!key) return nullptr;
    for (const Value& value : key->values)
        if (same_name(value.name, name)) return &value;
    return nullptr;
}

void Hive::set_value(std::string_view path, Value value) {
    Key& key = ensure_key(path);
    for (Value& existing : key.values) {
        if (same_name(existing.name, value.name)) {
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

std::optional<Hive> parse_hive(std::string_view text) {
    if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    text.remove_prefix(kHeader.size());
    if (text.empty() || text.front() != '\n') return std::nullopt;
    text.remove_prefix(1);

    Hive hive;
    Key* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // every line ends with a line feed; a cut file is damaged
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);

        if (!line.empty() && line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') return std::nullopt;
            auto path = unescape(line.substr(1, line.size() - 2));
            if (!path || *path != normal_key_path(*path) || hive.find_key(*path))
                return std::nullopt;
            current = &hive.ensure_key(*path);
            continue;
        }

        const std::size_t first = line.find(' ');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (!current || second == std::string_view::npos ||
            line.find(' ', second + 1) != std::string_view::npos)
            return std::nullopt;
        const auto type = parse_type(line.substr(0, first));
        auto name = unescape(line.substr(first + 1, second - first - 1));
        auto data = unescape(line.substr(second + 1));
        if (!type || !name || !data) return std::nullopt;
        for (const Value& value : current->values)
            if (same_name(value.name, *name)) return std::nullopt;
        current->values.push_back(Value{std::move(*name), *type, std::move(*data)});
    }
    return hive;
}

std::string format_hive(const Hive& hive) {
    std::string out(kHeader);
    out += '\n';
    for (const Key& key : hive.keys()) {
        out += '[';
        append_escaped(out, key.path);
        out += "]\n";
        for (const Value& value : key.values) {
            out += std::to_string(value.type);
            out += ' ';
            append_escaped(out, value.name);
            out += ' ';
            append_escaped(out, value.data);
            out += '\n';
        }
    }
    return out;
}

} // namespace plat::registry
