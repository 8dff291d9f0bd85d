// Windows-1250, the code page of every text the updater holds. Conversion to and from Unicode
// happens only at the layer's edges: glyphs, keyboard input, file names, command lines and
// environment values.
#pragma once

#include <string>
#include <string_view>

namespace plat::text {

// The Unicode code point of one Windows-1250 byte. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, so every byte survives a round trip.
char32_t unicode_from_cp1250(unsigned char byte);

// The Windows-1250 byte of a code point, or -1 when the code page has none.
int cp1250_from_unicode(char32_t code_point);

std::string utf8_from_cp1250(std::string_view cp1250);

// Characters without a Windows-1250 form, and bytes that are not valid UTF-8, become "?".
// The result tells whether every character converted exactly.
bool cp1250_from_utf8(std::string_view utf8, std::string& out);
std::string cp1250_from_utf8(std::string_view utf8);

} // namespace plat::text
