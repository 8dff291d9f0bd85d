// A memory device context over a small bitmap, and a way to read its pixels as text: each
// pixel becomes the letter its colour has in a legend ('?' for any other colour), one string
// a row. Tests compare whole pictures that way.
#pragma once

#include "win32/gdi.h"

#include <map>
#include <string>
#include <vector>

using Picture = std::vector<std::string>;
using Legend = std::map<COLORREF, char>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

inline const Legend kLegend = {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'},
                               {kGreen, 'g'}, {kBlue, 'b'},  {kMagenta, 'm'}};

class Canvas {
public:
    Canvas(int width, int height, COLORREF background = kWhite) : width_(width), height_(height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        old_ = SelectObject(dc, bitmap);
        fill({0, 0, width, height}, background);
    }
    ~Canvas() {
        SelectObject(dc, old_);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Fills in logical coordinates, through the device context's clip region.
    void fill(RECT r, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

    // Reads the bitmap itself, whatever the device context's origin and clip.
    Picture picture(const Legend& legend = kLegend) const {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<DWORD> pixels(std::size_t(width_) * std::size_t(height_));
        GetDIBits(dc, bitmap, 0, UINT(height_), pixels.data(), &info, DIB_RGB_COLORS);
        Picture out;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                const DWORD p = pixels[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
                const COLORREF c = RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
                auto it = legend.find(c);
                row += it == legend.end() ? '?' : it->second;
            }
            out.push_back(row);
        }
        return out;
    }

    int width() const { return width_; }
    int height() const { return height_; }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;

private:
    int width_, height_;
    HGDIOBJ old_ = nullptr;
};
