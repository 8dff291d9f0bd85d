// CDib24: a 24-bit, top-down pixel buffer that a painter fills pixel by pixel and sends to a
// device context in one call.
#pragma once

#include "framework/dc.h"

class CDib24 {
public:
    CDib24();
    virtual ~CDib24();
    CDib24(const CDib24&) = delete;
    CDib24& operator=(const CDib24&) = delete;

    // Makes the buffer (its contents undefined); false when memory is short or the size is
    // not positive, leaving the object as it was.
    bool Create(int width, int height);

    // Pixel (x, y) from the top-left corner: blue, green, red.
    void SetPixel(int x, int y, COLORREF color) {
        BYTE* p = m_pBits + y * m_nStride + 3 * x;
        p[0] = BYTE(color >> 16);
        p[1] = BYTE(color >> 8);
        p[2] = BYTE(color);
    }
    // The whole buffer to the device context, its top-left corner at (left, top).
    int Draw(CDC* dc, int left, int top) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    BYTE* m_pBits = nullptr;
    int m_nStride = 0;
    BITMAPINFOHEADER m_bih{};
};
