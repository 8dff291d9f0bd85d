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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry {

struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
    bool operator==(const Value&) const = default;
};

struct Key {
    std::string path; // segments joined with "\", no leading or trailing "\"
    std::vector<Value> values;
    bool operator==(const Key&) const = default;
};

// Key paths and value names compare without regard to ASCII case, as the system's do.
bool same_name(std::string_view a, std::string_view b);

// A key path with empty segments removed: "\a\\b\" becomes "a\b".
std::string normal_key_path(std::string_view path);

class Hive {
public:
    const Key* find_key(std::string_view path) const;
    // Whether the key exists: it was created, or it lies on the path of a key that was.
    bool has_key(std::string_view path) const;
    Key& ensure_key(std::string_view path);
    const Value* find_value(std::string_view path, std::string_view name) const;
    void set_value(std::string_view path, Value value);

    const std::vector<Key>& keys() const { return keys_; }
    bool operator==(const Hive&) const = default;

private:
    std::vector<Key> keys_;
};

// nullopt when the text is not a well-formed hive: a wrong first line, a malformed line, a
// value before any key, a bad escape, or a key or value named twice.
std::optional<Hive> parse_hive(std::string_view text);
std::string format_hive(const Hive& hive);

} // namespace plat::registry
