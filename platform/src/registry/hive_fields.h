// The written form of the hive file's lines (see hive.h): escaping, and reading a line back
// at the speed of the file's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::registry {

// Whether a byte is written as %XX: below "!", above "~", and "%" itself.
constexpr bool needs_escape(unsigned char c) {
    return c <= ' ' || c > '~' || c == '%';
}

void append_escaped(std::string& out, std::string_view bytes);

// A line of the file read from start up to its line feed. Every escape on the way is checked:
// two upper-case hexadecimal digits of a byte that needs escaping, so each byte string has
// exactly one written form. Blanks separate a value line's fields; any other byte that should
// have been escaped, a bad escape, or a text that ends before the line feed makes it invalid.
struct LineScan {
    std::size_t end = 0;        // the line feed
    std::size_t blanks[2] = {}; // the first two blanks
    int blank_count = 0;
    bool valid = true;
};
LineScan scan_line(std::string_view text, std::size_t start);

// The bytes of a valid field, appended to out.
void append_unescaped(std::string& out, std::string_view field);

} // namespace plat::registry
