#include "registry/hive_fields.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::registry {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The value of each hexadecimal digit, -1 for other bytes. Lower-case digits are not written,
// so they are not read either.
constexpr auto kDigitValue = [] {
    std::array<signed char, 256> value{};
    value.fill(-1);
    for (int d = 0; d < 16; ++d)
        value[static_cast<unsigned char>(kHex[d])] = static_cast<signed char>(d);
    return value;
}();

// The byte an escape at text[at] stands for, or -1 when it is no escape of ours.
int escaped_byte(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size()) return -1;
    const int hi = kDigitValue[static_cast<unsigned char>(text[at + 1])];
    const int lo = kDigitValue[static_cast<unsigned char>(text[at + 2])];
    if (hi < 0 || lo < 0) return -1;
    const int byte = hi * 16 + lo;
    return needs_escape(static_cast<unsigned char>(byte)) ? byte : -1; // else a needless escape
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Bit 7 set in every byte of x below n (n at most 128), and in every byte equal to c. Borrows
// may flag bytes above a flagged one, never below: the lowest flagged byte is exact.
constexpr std::uint64_t bytes_below(std::uint64_t x, unsigned n) {
    return (x - kOnes * n) & ~x & kHighs;
}
constexpr std::uint64_t bytes_equal(std::uint64_t x, unsigned c) {
    const std::uint64_t y = x ^ (kOnes * c);
    return (y - kOnes) & ~y & kHighs;
}

// The first byte at or after at that needs escaping; text.size() when none does. Eight bytes
// at a time where there are eight.
std::size_t next_special(std::string_view text, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        while (at + 8 <= text.size()) {
            std::uint64_t x;
            std::memcpy(&x, text.data() + at, 8);
            const std::uint64_t special =
                bytes_below(x, '!') | (x & kHighs) | bytes_equal(x, 0x7F) | bytes_equal(x, '%');
            if (special) return at + static_cast<std::size_t>(std::countr_zero(special)) / 8;
            at += 8;
        }
    }
    while (at < text.size() && !needs_escape(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

} // namespace

void append_escaped(std::string& out, std::string_view bytes) {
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

LineScan scan_line(std::string_view text, std::size_t start) {
    LineScan line;
    // Takes the special byte at p; false when the line ends there (its line feed, or a fault).
    const auto take = [&](std::size_t p) {
        switch (text[p]) {
        case '\n':
            line.end = p;
            return false;
        case ' ':
            if (line.blank_count < 2) line.blanks[line.blank_count] = p;
            ++line.blank_count;
            return true;
        case '%': // its two digits are plain bytes: no special byte hides in them
            line.valid = escaped_byte(text, p) >= 0;
            return line.valid;
        default:
            line.valid = false;
            return false;
        }
    };
    std::size_t at = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time, every special byte among them taken in turn (every x86-64
    // processor has SSE2). The compare is signed: bytes from 0x80 up are negative, so "below !"
    // takes them in too.
    const __m128i bang = _mm_set1_epi8('!'), del = _mm_set1_epi8(0x7F),
                  percent = _mm_set1_epi8('%');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i special =
            _mm_or_si128(_mm_cmplt_epi8(x, bang),
                         _mm_or_si128(_mm_cmpeq_epi8(x, del), _mm_cmpeq_epi8(x, percent)));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special)); mask != 0;
             mask &= mask - 1) {
            if (!take(at + static_cast<std::size_t>(std::countr_zero(mask)))) return line;
        }
    }
#endif
    for (;; ++at) {
        at = next_special(text, at);
        if (at == text.size()) { // a cut last line
            line.valid = false;
            line.end = at;
            return line;
        }
        if (!take(at)) return line;
    }
}

void append_unescaped(std::string& out, std::string_view field) {
    std::size_t at = 0;
    while (at < field.size()) {
        const std::size_t escape = std::min(field.find('%', at), field.size());
        out.append(field.data() + at, escape - at);
        if (escape == field.size()) break;
        out += static_cast<char>(escaped_byte(field, escape));
        at = escape + 3;
    }
}

} // namespace plat::registry
