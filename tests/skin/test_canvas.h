// A memory device context over a bitmap of a given size, filled with one colour, with pixel
// reads for the painters' tests.
#pragma once

#include "win32/gdi.h"

#include <vector>

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF background)
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, width, height)),
          m_old(SelectObject(dc, bitmap)), m_width(width), m_height(height) {
        Fill({0, 0, width, height}, background);
    }
    ~TestCanvas() {
        SelectObject(dc, m_old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    void Fill(RECT r, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }

    // Every pixel of the rectangle, row by row.
    std::vector<COLORREF> Pixels(RECT r) const {
        std::vector<COLORREF> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(At(x, y));
        return out;
    }
    int Count(RECT r, COLORREF color) const {
        int n = 0;
        for (COLORREF c : Pixels(r))
            n += c == color;
        return n;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

    HDC dc;
    HBITMAP bitmap;

private:
    HGDIOBJ m_old;
    int m_width, m_height;
};
