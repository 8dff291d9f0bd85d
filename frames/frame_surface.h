// The off-screen surface of one frame paint: a memory device context holding a bitmap of
// the frame's client size, compatible with the paint device context. Every frame style
// composes its picture on such surfaces and copies the result to the screen in one transfer.
#pragma once

#include "skin/borrowed_dc.h"
#include "win32/gdi.h"

class FrameSurface {
public:
    FrameSurface(HDC paintDc, int width, int height);
    ~FrameSurface();
    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    HDC dc() const { return m_dc; }
    // The same device context for the framework's calls (pictures, pixel buffers).
    CDC* cdc() { return &m_cdc; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Copies what the paint device context shows at (0, 0) into the surface: pixels that a
    // style leaves untouched then show the parent through.
    void CaptureFrom(HDC paintDc);
    // Selects the caption font and transparent text background.
    void UseFont(HFONT font);
    // Copies the surface to the paint device context at (0, 0), or its top `rows` rows.
    void CopyTo(HDC paintDc) const;
    void CopyTo(HDC paintDc, int rows) const;

private:
    HDC m_dc;
    CBorrowedDC m_cdc;
    HBITMAP m_bitmap;
    HGDIOBJ m_oldBitmap;
    HGDIOBJ m_oldFont = nullptr;
    int m_width, m_height;
};
