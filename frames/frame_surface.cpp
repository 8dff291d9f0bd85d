/*
 * Owns the memory device context, its bitmap and the selections made in it for the length of one
 * paint. Pixels are undefined until a style fills or captures them.
 */
#include "frames/frame_surface.h"

// The bitmap is made from paintDc because a fresh memory device context is monochrome and would
// yield a monochrome bitmap.
FrameSurface::FrameSurface(HDC paintDc, int width, int height)
    : m_dc(CreateCompatibleDC(paintDc)), m_cdc(m_dc),
      m_bitmap(CreateCompatibleBitmap(paintDc, width, height)),
      m_oldBitmap(SelectObject(m_dc, m_bitmap)), m_width(width), m_height(height) {}

FrameSurface::~FrameSurface() {
    // GDI cannot delete a bitmap that is still selected, so the original objects go back first.
    if (m_oldFont) SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_oldBitmap);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

void FrameSurface::CaptureFrom(HDC paintDc) {
    BitBlt(m_dc, 0, 0, m_width, m_height, paintDc, 0, 0, SRCCOPY);
}

void FrameSurface::UseFont(HFONT font) {
    HGDIOBJ previous = SelectObject(m_dc, font);
    // Keeps only the first font replaced, so repeated calls still restore the original.
    if (!m_oldFont) m_oldFont = previous;
    SetBkMode(m_dc, TRANSPARENT);
}

void FrameSurface::CopyTo(HDC paintDc) const {
    CopyTo(paintDc, m_height);
}

void FrameSurface::CopyTo(HDC paintDc, int rows) const {
    BitBlt(paintDc, 0, 0, m_width, rows, m_dc, 0, 0, SRCCOPY);
}
