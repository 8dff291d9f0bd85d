/*
 * Quotes and joins arguments into one command line and splits such a line again by the same
 * backslash and quote rules. Both directions are one left-to-right pass without shared state, and
 * neither treats the first argument specially as a program name.
 */
#include "process/command_line.h"

namespace plat::process {
namespace {

std::string quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    // Backslashes count only before a quote: double those, then escape the quote.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // The run doubles, plus one backslash for the quote: a\"b is written "a\\\"b", and the
            // splitter halves the three backslashes back to one and a literal quote.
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
    // Doubled because the closing quote follows: a single trailing backslash would turn it into a
    // literal quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

} // namespace

std::vector<std::string> split_command_line(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty argument ("") from no argument, as current is empty in both cases.
    bool in_argument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
            ++i;
            continue;
        }
        in_argument = true;
        if (c == '\\') {
            std::size_t count = 0;
            while (i < text.size() && text[i] == '\\') {
                ++count;
                ++i;
            }
            // After an even run the quote is left unread, so the next turn takes it as a
            // delimiter.
            if (i < text.size() && text[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

std::string join_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += quoted(argument);
    }
    return line;
}

} // namespace plat::process
