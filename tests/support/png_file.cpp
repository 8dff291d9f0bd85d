/*
 * Converts between RgbImage and PNG files with libpng. Writing goes row by row through the classic
 * interface, whose errors arrive by longjmp; reading uses the simplified png_image interface,
 * which reports them as return values.
 */
#include "tests/support/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace tlg::test {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool WritePng(const std::string& path, const RgbImage& image) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed png leaves info null as well, so this one test covers both allocations.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Made before setjmp, so that the buffer already exists when a libpng error jumps back there
    // and is freed by the normal return.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p =
                image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
            // The pixel 0x00112233 becomes the bytes 11, 22, 33; each cast keeps the low eight
            // bits.
            row[std::size_t(x) * 3] = png_byte(p >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPng(const std::string& path, RgbImage& image) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    // On a little-endian machine the bytes B, G, R, A form the number 0xAARRGGBB, so an opaque
    // pixel reads as 0xFF112233 and the mask below leaves 0x00112233.
    reader.format = PNG_FORMAT_BGRA;
    image.width = int(reader.width);
    image.height = int(reader.height);
    image.pixels.assign(std::size_t(reader.width) * reader.height, 0);
    // The image has already been resized at this point, so its contents count only when the result
    // is true.
    if (!png_image_finish_read(&reader, nullptr, image.pixels.data(), 0, nullptr)) return false;
    for (auto& p : image.pixels)
        p &= 0x00FFFFFF;
    return true;
}

} // namespace tlg::test
