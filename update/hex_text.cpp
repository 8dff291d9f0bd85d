/*
 * Converts bytes to hexadecimal digits and back, high half first, so the byte 167 is written "a7".
 */
#include "update/hex_text.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string HexText(const unsigned char* bytes, std::size_t size) {
    std::string text(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}

bool ReadHexText(std::string_view text, unsigned char* bytes, std::size_t size) {
    if (text.size() != 2 * size) return false;
    for (std::size_t i = 0; i < size; ++i) {
        const int high = DigitValue(text[2 * i]);
        const int low = DigitValue(text[2 * i + 1]);
        // Bytes before the bad digit are already written, so the output counts only when the
        // result is true.
        if (high < 0 || low < 0) return false;
        // For "a7", 10 << 4 | 7 gives 167.
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}
