/*
 * Puts device context calls behind CDC, using m_hDC for drawing and selecting and m_hAttribDC for
 * most queries. Attach sets both handles together and Detach clears both. Methods that replace a
 * selected object or an origin return the former one, so a caller can put it back afterwards.
 * Objects come back as wrappers from the temporary map, which are good only until that map is
 * cleared.
 */
#include "framework/dc.h"

#include "framework/temporary_map.h"

CDC::~CDC() {
    DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
    return afx::TemporaryMap::get<CDC>(hdc);
}

// The map is shared with CGdiObject, so this also ends the wrappers that SelectObject and the
// GetCurrent methods returned.
void CDC::DeleteTempMap() {
    afx::TemporaryMap::clear();
}

BOOL CDC::Attach(HDC hdc) {
    // A null handle is refused and the present one kept, which lets CreateCompatibleDC pass on its
    // result unchecked.
    if (!hdc) return FALSE;
    m_hDC = m_hAttribDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    // Without a dc, Windows makes a memory context that matches the screen.
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detach empties the object before the system call, so a second DeleteDC or the destructor
    // finds nothing to delete.
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    // With no object given, the selection stays as it was and there is nothing to restore.
    if (!object) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap) return nullptr;
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, *bitmap)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush) return nullptr;
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, *brush)));
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font) return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, *font)));
}

int CDC::SelectObject(CRgn* region) {
    // Regions differ from the other objects: the result is the kind of clip region, not a former
    // object, and a null region removes the clipping.
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectStockObject(int which) {
    HGDIOBJ stock = ::GetStockObject(which);
    // An unknown stock number gives no handle, and then nothing is selected.
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL force_background) {
    if (!palette) return nullptr;
    // Selecting alone does not map the colours; RealizePalette does that afterwards.
    return CPalette::FromHandle(::SelectPalette(m_hDC, *palette, force_background));
}

CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hAttribDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hAttribDC, OBJ_BITMAP)));
}

CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hAttribDC, OBJ_BRUSH)));
}

CPalette* CDC::GetCurrentPalette() const {
    return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hAttribDC, OBJ_PAL)));
}

CPoint CDC::SetWindowOrg(int x, int y) {
    // The zeros are what the caller gets if the system call fails and leaves old unwritten.
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetWindowOrg() const {
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return p;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const {
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return p;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    // Returns the origin before the move: from (10, 10), an offset of (5, 0) sets (15, 10) and
    // returns (10, 10).
    return old;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, DWORD rop) {
    // A null src suits raster operations that read no source, such as PATCOPY or BLACKNESS.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y,
                     int src_width, int src_height, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y,
                        src_width, src_height, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y,
                         int src_width, int src_height, UINT transparent) {
    // Source pixels of the transparent colour are skipped, leaving the destination visible there;
    // this takes the place of a raster operation.
    return ::TransparentBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y,
                            src_width, src_height, transparent);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF top_left, COLORREF bottom_right) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, top_left,
               bottom_right);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right) {
    // Top row but its last pixel, left column but its last pixel; then the right column
    // and the bottom row, reaching back from the far edges.
    FillSolidRect(x, y, cx - 1, 1, top_left);
    FillSolidRect(x, y, 1, cy - 1, top_left);
    // For a 10 by 10 frame at (0, 0), x runs from 10 back to 9, so column 9 is filled over all ten
    // rows. The bottom line fills row 9 likewise, and the top right and bottom left corners take
    // bottom_right.
    FillSolidRect(x + cx, y, -1, cy, bottom_right);
    FillSolidRect(x, y + cy, cx, -1, bottom_right);
}
