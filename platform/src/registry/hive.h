// One registry hive in memory and its file format.
//
// The file is text, one item per line:
//   tlg-registry 1
//   [Software\TovoNet\TovoLiteGuard]
//   1 RootPath C:\Program%20Files\TovoLiteGuard
// A key line holds the key's path in brackets; each value line below it holds the value's type
// (decimal), its name and its bytes, separated by single blanks. Names, paths and data are
// escaped: every byte below "!", above "~", and "%" itself is written as %XX, so a line never
// holds a blank or a line break of its own and any byte survives. An empty name or empty data
// is an empty field.
//
// A reader parses the whole hive at every query, so parsing must cost little more than reading
// the file. A hive therefore holds its keys and values as the file writes them: views into the
// text it was parsed from (or into storage of its own for what was set since), checked but
// not unescaped; a value's bytes are unescaped when they are asked for. The written form of a
// name is unique and never escapes a letter, so two written names match without regard to case
// exactly when the names do. A hive moves but is never copied.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry {

// Paths, names and data in their written form (see above), views into the hive.
struct Value {
    std::string_view name;
    std::uint32_t type = 0;
    std::string_view data;
    // The value's bytes, unescaped.
    std::string bytes() const;
    bool operator==(const Value&) const = default;
};

// A key, and where its values lie among its hive's (Hive::values gives them).
struct Key {
    std::string_view path; // segments joined with "\", no leading or trailing "\"
    std::size_t first = 0;
    std::size_t count = 0;
};

// Key paths and value names compare without regard to ASCII case, as the system's do.
bool same_name(std::string_view a, std::string_view b);

// A key path with empty segments removed: "\a\\b\" becomes "a\b".
std::string normal_key_path(std::string_view path);

class Hive {
public:
    Hive() = default;
    Hive(Hive&&) noexcept = default;
    Hive& operator=(Hive&&) noexcept = default;
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // Paths and names here are plain (not written) ones.
    const Key* find_key(std::string_view path) const;
    // Whether the key exists: it was created, or it lies on the path of a key that was.
    bool has_key(std::string_view path) const;
    Key& ensure_key(std::string_view path);
    const Value* find_value(std::string_view path, std::string_view name) const;
    void set_value(std::string_view path, std::string_view name, std::uint32_t type,
                   std::string_view bytes);

    const std::vector<Key>& keys() const { return keys_; }
    std::span<const Value> values(const Key& key) const;
    // The same keys with the same values, in the same order.
    bool operator==(const Hive& other) const;

private:
    friend std::optional<Hive> parse_hive(std::string text);

    // The written form of bytes, in the hive's storage.
    std::string_view keep_written(std::string_view bytes);

    // Blocks of bytes that the views point into: the parsed text and what was set since. A
    // deque never moves its elements, and a block grows only within its capacity, so views
    // stay valid.
    std::deque<std::string> storage_;
    std::vector<Key> keys_;
    std::vector<Value> values_; // each key's side by side
};

// nullopt when the text is not a well-formed hive: a wrong first line, a malformed line, a
// value before any key, a bad escape, or a key or value named twice. The hive keeps the text.
std::optional<Hive> parse_hive(std::string text);
std::string format_hive(const Hive& hive);

} // namespace plat::registry
