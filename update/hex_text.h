// Bytes as lower-case hexadecimal text and back: how digests, keys and signatures are written
// in the build settings and the release signature file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Two lower-case hexadecimal digits per byte.
std::string HexText(const unsigned char* bytes, std::size_t size);

template <std::size_t N> std::string HexText(const std::array<unsigned char, N>& bytes) {
    return HexText(bytes.data(), N);
}

// The bytes of a text of exactly 2 * size lower-case hexadecimal digits; false for any other
// text (upper-case digits included, so every value has one spelling).
bool ReadHexText(std::string_view text, unsigned char* bytes, std::size_t size);

template <std::size_t N>
std::optional<std::array<unsigned char, N>> ReadHexBytes(std::string_view text) {
    std::array<unsigned char, N> bytes{};
    if (!ReadHexText(text, bytes.data(), N)) return std::nullopt;
    return bytes;
}
