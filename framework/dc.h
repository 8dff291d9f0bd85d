// CDC: a device context. It owns its handle when it made it (CreateCompatibleDC) or was
// given it with Attach; DeleteDC or the destructor then ends it.
#pragma once

#include "framework/bitmap.h"
#include "framework/brush.h"
#include "framework/font.h"
#include "framework/geometry.h"
#include "framework/palette.h"
#include "framework/rgn.h"

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    // The device context that answers questions about attributes; the same one here.
    HDC m_hAttribDC = nullptr;

    static CDC* FromHandle(HDC hdc);
    static void DeleteTempMap();

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // Objects. Each answers the object it replaced, as a temporary wrapper.
    CGdiObject* SelectObject(CGdiObject* object);
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int which);
    CPalette* SelectPalette(CPalette* palette, BOOL force_background);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CBrush* GetCurrentBrush() const;
    CPalette* GetCurrentPalette() const;

    // Attributes.
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }

    // Origins.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);

    // Clipping.
    int GetClipBox(LPRECT box) const { return ::GetClipBox(m_hDC, box); }
    int ExcludeClipRect(int left, int top, int right, int bottom) {
        return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
    }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int IntersectClipRect(int left, int top, int right, int bottom) {
        return ::IntersectClipRect(m_hDC, left, top, right, bottom);
    }
    int IntersectClipRect(LPCRECT r) {
        return IntersectClipRect(r->left, r->top, r->right, r->bottom);
    }
    int SelectClipRgn(CRgn* region) {
        return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr);
    }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }

    // Pixels.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y,
                    int src_width, int src_height, DWORD rop);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y,
                        int src_width, int src_height, UINT transparent);
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
    // A rectangle of one colour, drawn as an opaque empty text output in that background
    // colour (the background colour stays set afterwards). A negative width or height
    // reaches back from x or y.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // A one-pixel frame: top and left lines in one colour, bottom and right in the other.
    void Draw3dRect(LPCRECT rect, COLORREF top_left, COLORREF bottom_right);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right);
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                    const int* dx) {
        return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
    }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

    // Text, in the selected font (count -1: up to the terminating NUL).
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
        return ::DrawTextA(m_hDC, text, count, rect, format);
    }
    BOOL TextOut(int x, int y, LPCSTR text, int count) {
        return ::TextOutA(m_hDC, x, y, text, count);
    }
    CSize GetTextExtent(LPCSTR text, int count) const {
        SIZE size{0, 0};
        ::GetTextExtentPoint32A(m_hAttribDC, text, count, &size);
        return size;
    }
    BOOL GetTextMetrics(LPTEXTMETRICA metrics) const {
        return ::GetTextMetricsA(m_hAttribDC, metrics);
    }
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
};
