// What a window shows, as a picture a test can save (png_file.h). For tests that link the
// platform layer; the window is read through its device context, as the screen shows it.
#pragma once

#include "tests/support/png_file.h"
#include "win32/gdi.h"
#include "win32/paint.h"
#include "win32/user.h"

namespace tlg::test {

inline RgbImage PictureOfWindow(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    RgbImage image{client.right, client.bottom, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    HDC dc = ::GetDC(window);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            image.pixels.push_back(std::uint32_t(GetRValue(c)) << 16 |
                                   std::uint32_t(GetGValue(c)) << 8 | GetBValue(c));
        }
    ::ReleaseDC(window, dc);
    return image;
}

} // namespace tlg::test
