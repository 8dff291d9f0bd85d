// Any bytes as a formatted text: the first byte picks the format, the second the rectangle's
// width; the rest is the text, laid out and drawn into a small surface with the dialog font.
#include "gdi/text/font_library.h"
#include "gdi/text/text_block.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace plat::gdi;
using namespace plat::gdi::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const auto font = [] {
        FontRequest request;
        request.face = "MS Sans Serif";
        request.height = -12;
        return FontLibrary::instance().open(request);
    }();
    if (!font) return 0;

    const std::uint8_t flags = data[0];
    TextFormat format;
    format.layout.single_line = flags & 1;
    format.layout.word_break = flags & 2;
    format.layout.prefix = flags & 4;
    format.horizontal = static_cast<Align>((flags >> 3) % 3);
    format.vertical = static_cast<Align>((flags >> 5) % 3);
    format.clip = flags & 0x80;

    static std::vector<Pixel> pixels(64 * 48);
    const Surface surface{pixels.data(), 64, 48, 64};
    const Rect clip[] = {{0, 0, 64, 48}};
    const TextTarget target{surface, clip, 0x000000, Pixel{0xFFFFFF}};
    const int width = data[1] % 80;
    const Rect box{-8, 4, -8 + width, 40};
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    place_text(*font, text, box, format, &target);
    return 0;
}
