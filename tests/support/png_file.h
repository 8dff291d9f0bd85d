// Writes and reads 24-bit PNG pictures, for tests that leave a picture for the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlg::test {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows top-down
};

bool WritePng(const std::string& path, const RgbImage& image);
bool ReadPng(const std::string& path, RgbImage& image);

} // namespace tlg::test
