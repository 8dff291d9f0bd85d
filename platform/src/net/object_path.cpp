/*
 * Recodes the path to UTF-8 first and only then judges it byte by byte, so one letter can turn
 * into several escapes.
 */
#include "net/object_path.h"

#include "text/cp1250.h"

namespace plat::net {
namespace {

// RFC 3986 pchar and "/": unreserved, sub-delims, ":" and "@".
bool stands_as_is(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
        return true;
    // Bytes from 0x80 up end here, as do "?" and "#", which would otherwise end the path.
    default:
        return false;
    }
}

} // namespace

std::string request_target(std::string_view object_path) {
    static const char hex[] = "0123456789ABCDEF";
    const std::string utf8 = text::utf8_from_cp1250(object_path);
    std::string target;
    target.reserve(utf8.size() + 8);
    if (utf8.empty() || utf8.front() != '/') target += '/';
    // Unsigned, so that c >> 4 stays within 0 to 15 as an index: the UTF-8 bytes C3 A1 give
    // "%C3%A1".
    for (unsigned char c : utf8) {
        if (stands_as_is(c)) {
            target += static_cast<char>(c);
        } else {
            target += '%';
            target += hex[c >> 4];
            target += hex[c & 0x0F];
        }
    }
    return target;
}

} // namespace plat::net
