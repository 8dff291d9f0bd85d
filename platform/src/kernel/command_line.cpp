/*
 * Rebuilds one command line from the process's separate arguments, converting each to CP1250 and
 * quoting it where needed so that it can be split again.
 */
#include "win32/command_line.h"
#include "text/cp1250.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string quoted(const std::string& argument) {
    // An empty argument must become a pair of quotes, or it would vanish between two spaces.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    // Backslashes count only before a quote: double those, then escape the quote.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // One backslash before a quote becomes three: two stand for the backslash, the third
            // escapes the quote.
            out.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
            out += '"';
            continue;
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
        }
        if (c != '\\') out += c;
    }
    // Backslashes at the end now stand before the closing quote, so they are doubled too.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string read_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        if (!line.empty()) line += ' ';
        line += quoted(plat::text::cp1250_from_utf8(raw.substr(start, end - start)));
        // Each argument ends in a zero byte, so stepping past the last one ends the loop without
        // adding an empty argument.
        start = end + 1;
    }
    return line;
}

} // namespace

LPSTR GetCommandLineA() {
    // Built once; the returned pointer stays valid, and a caller's changes to the text are seen by
    // later callers.
    static std::string line = read_command_line();
    return line.data();
}
