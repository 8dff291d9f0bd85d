#include "registry/hive.h"

#include "registry/hive_fields.h"
#include "registry/name_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace plat::registry {

namespace {

constexpr std::string_view kHeader = "tlg-registry 1";

// The length of a value line that parsing reserves room for: a hive's lines are seldom
// shorter, and a hive of longer ones leaves some room unused.
constexpr std::size_t kOrdinaryLine = 64;

// The room for key paths that parsing makes at once: a hive seldom holds more than a key per
// this many bytes (a key with a few values of ordinary length takes 300 to 500), and growing
// the table on the way means placing every path again.
constexpr std::size_t kOrdinaryKey = 256;

// What is set in a hive goes into blocks of at least this size.
constexpr std::size_t kStorageBlock = 4096;

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_letter(char x, char y) {
    return ascii_lower(x) == ascii_lower(y);
}

std::optional<std::uint32_t> parse_type(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint32_t type = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return type;
}

std::string written_form(std::string_view bytes) {
    std::string written;
    append_escaped(written, bytes);
    return written;
}

// No empty segment: no leading, trailing or doubled "\". ("\" is never escaped, so the
// written path shows them as the path has them.)
bool is_normal_key_path(std::string_view path) {
    if (path.empty()) return true;
    if (path.front() == '\\' || path.back() == '\\') return false;
    // One pass over a path of a few dozen bytes costs less than a search call per "\".
    return std::adjacent_find(path.begin(), path.end(),
                              [](char a, char b) { return a == '\\' && b == '\\'; }) == path.end();
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Eight bytes at a time: bytes that differ in more than the bit that tells "A" from "a"
    // tell the names apart at once; only where they differ in that bit alone are the bytes
    // looked at one by one.
    constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
    std::size_t at = 0;
    for (; at + 8 <= a.size(); at += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if ((x ^ y) & ~kCaseBits) return false;
        if (x != y && !std::equal(a.begin() + at, a.begin() + at + 8, b.begin() + at, same_letter))
            return false;
    }
    return std::equal(a.begin() + at, a.end(), b.begin() + at, same_letter);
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

std::string Value::bytes() const {
    std::string out;
    append_unescaped(out, data);
    return out;
}

const Key* Hive::find_key(std::string_view path) const {
    const std::string written = written_form(path);
    for (const Key& key : keys_)
        if (same_name(key.path, written)) return &key;
    return nullptr;
}

bool Hive::has_key(std::string_view path) const {
    if (path.empty()) return true;
    // "\" is never escaped: a written path lies on another's path where the plain one does.
    const std::string written = written_form(path);
    for (const Key& key : keys_) {
        if (same_name(key.path, written)) return true;
        if (key.path.size() > written.size() && key.path[written.size()] == '\\' &&
            same_name(key.path.substr(0, written.size()), written))
            return true;
    }
    return false;
}

Key& Hive::ensure_key(std::string_view path) {
    const std::string written = written_form(path);
    for (Key& key : keys_)
        if (same_name(key.path, written)) return key;
    keys_.push_back(Key{keep_written(path), values_.size(), 0});
    return keys_.back();
}

std::span<const Value> Hive::values(const Key& key) const {
    return std::span<const Value>(values_).subspan(key.first, key.count);
}

const Value* Hive::find_value(std::string_view path, std::string_view name) const {
    const Key* key = find_key(path);
    if (!key) return nullptr;
    const std::string written = written_form(name);
    for (const Value& value : values(*key))
        if (same_name(value.name, written)) return &value;
    return nullptr;
}

void Hive::set_value(std::string_view path, std::string_view name, std::uint32_t type,
                     std::string_view bytes) {
    Key& key = ensure_key(path);
    const std::string written = written_form(name);
    for (std::size_t i = key.first; i < key.first + key.count; ++i) {
        if (same_name(values_[i].name, written)) {
            values_[i].type = type;
            values_[i].data = keep_written(bytes);
            return;
        }
    }
    // A new value goes behind the key's last one; the values of the keys behind it move up.
    const std::size_t at = key.first + key.count;
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at),
                   Value{keep_written(name), type, keep_written(bytes)});
    for (Key& other : keys_)
        if (&other != &key && other.first >= at) ++other.first;
    ++key.count;
}

bool Hive::operator==(const Hive& other) const {
    if (keys_.size() != other.keys_.size()) return false;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        const auto mine = values(keys_[k]), theirs = other.values(other.keys_[k]);
        if (keys_[k].path != other.keys_[k].path ||
            !std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end()))
            return false;
    }
    return true;
}

std::string_view Hive::keep_written(std::string_view bytes) {
    const std::string written = written_form(bytes);
    if (written.empty()) return {};
    if (storage_.empty() || storage_.back().capacity() - storage_.back().size() < written.size())
        storage_.emplace_back().reserve(std::max(written.size(), kStorageBlock));
    std::string& block = storage_.back();
    const std::size_t at = block.size();
    block.append(written); // within the block's capacity: the block's bytes stay where they are
    return std::string_view(block).substr(at);
}

std::optional<Hive> parse_hive(std::string text) {
    Hive hive;
    const std::string_view all = hive.storage_.emplace_back(std::move(text));
    if (!all.starts_with(kHeader) || all.size() == kHeader.size() || all[kHeader.size()] != '\n')
        return std::nullopt;

    // Room for a value on about every line of an ordinary length, made at once: growing the
    // vector step by step costs more than parsing.
    hive.values_.reserve(all.size() / kOrdinaryLine);
    NameTable key_paths;
    key_paths.reserve(all.size() / kOrdinaryKey);
    NameTable value_names; // of the current key
    // A key's path is checked against the others when the key closes: its place in the table
    // is fetched into the cache meanwhile, while its values are read.
    std::uint64_t path_hash = 0;
    const auto close_key = [&] {
        if (hive.keys_.empty()) return true;
        hive.keys_.back().count = hive.values_.size() - hive.keys_.back().first;
        value_names.clear();
        return key_paths.insert(hive.keys_.back().path, path_hash);
    };

    std::size_t at = kHeader.size() + 1;
    while (at < all.size()) {
        if (all[at] == '[') {
            // "]" is a plain byte: the path runs up to the line feed and takes it along.
            const LineScan line = scan_line(all, at + 1);
            if (!line.valid || line.blank_count != 0 || line.end < at + 2 ||
                all[line.end - 1] != ']')
                return std::nullopt;
            const std::string_view path = all.substr(at + 1, line.end - 1 - (at + 1));
            if (!is_normal_key_path(path) || !close_key()) return std::nullopt;
            hive.keys_.push_back(Key{path, hive.values_.size(), 0});
            path_hash = NameTable::hash(path);
            key_paths.prefetch(path_hash);
            at = line.end + 1;
            continue;
        }

        // type, blank, name, blank, data
        const LineScan line = scan_line(all, at);
        if (hive.keys_.empty() || !line.valid || line.blank_count != 2) return std::nullopt;
        const auto type = parse_type(all.substr(at, line.blanks[0] - at));
        const std::string_view name =
            all.substr(line.blanks[0] + 1, line.blanks[1] - line.blanks[0] - 1);
        if (!type || !value_names.insert(name)) return std::nullopt;
        hive.values_.push_back(
            Value{name, *type, all.substr(line.blanks[1] + 1, line.end - line.blanks[1] - 1)});
        at = line.end + 1;
    }
    if (!close_key()) return std::nullopt;
    return hive;
}

std::string format_hive(const Hive& hive) {
    std::string out(kHeader);
    out += '\n';
    for (const Key& key : hive.keys()) {
        out += '[';
        out += key.path;
        out += "]\n";
        for (const Value& value : hive.values(key)) {
            out += std::to_string(value.type);
            out += ' ';
            out += value.name;
            out += ' ';
            out += value.data;
            out += '\n';
        }
    }
    return out;
}

} // namespace plat::registry
