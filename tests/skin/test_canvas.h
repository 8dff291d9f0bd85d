// The memory canvas of the drawing-layer tests, with pixel reads by GetPixel for the painters'
// tests, which compare exact colours rather than pictures of a legend.
#pragma once

#include "tests/platform/gdi/canvas.h"

#include <vector>

class TestCanvas : public Canvas {
public:
    TestCanvas(int width, int height, COLORREF background) : Canvas(width, height, background) {}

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
};
