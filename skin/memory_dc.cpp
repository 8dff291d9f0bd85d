#include "skin/memory_dc.h"

CMemoryDC::CMemoryDC(CDC* target, const RECT* rect) : m_pDC(target) {
    m_pDC->GetClipBox(&m_rect);
    if (rect) m_rect.IntersectRect(&m_rect, rect);

    CreateCompatibleDC(m_pDC);
    // Text drawn here without choosing a font comes out in the target's.
    CFont* font =
        CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_pDC->m_hAttribDC, OBJ_FONT)));
    m_pOldFont = SelectObject(font);
    m_bitmap.CreateCompatibleBitmap(m_pDC, m_rect.Width(), m_rect.Height());
    m_pOldBitmap = SelectObject(&m_bitmap);
    // Logical coordinates are the target's: the bitmap's corner is the rectangle's.
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemoryDC::~CMemoryDC() {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                  m_rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
    SelectObject(m_pOldFont);
    m_bitmap.DeleteObject();
    DeleteDC();
}
