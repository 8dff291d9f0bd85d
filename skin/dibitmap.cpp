/*
 * Copies a GDI bitmap into memory of its own, as a header with colour table plus pixel rows, and
 * draws it from there. LoadFromResource feeds CreateFromBitmap, which fills both blocks and then
 * builds a palette for pictures of up to 8 bits. The drawing methods select that palette before
 * the transfer and put the previous one back afterwards.
 */
#include "skin/dibitmap.h"

#include "framework/client_dc.h"
#include "skin/bmp_palette.h"
#include "win32/resource.h"

#include <cstdlib>

CDIBitmap::CDIBitmap() = default;

CDIBitmap::~CDIBitmap() {
    FreePicture();
    delete m_pPalette;
}

void CDIBitmap::FreePicture() {
    std::free(m_pInfo);
    std::free(m_pBits);
    m_pInfo = nullptr;
    m_pBits = nullptr;
}

RGBQUAD* CDIBitmap::GetColorTable() const {
    if (!m_pInfo) return nullptr;
    // The colour table follows the header directly in the same allocation, so the pointer is valid
    // only until the picture is freed or replaced.
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pInfo) + sizeof(BITMAPINFOHEADER));
}

int CDIBitmap::GetNumColors() const {
    if (!m_pInfo) return 0;
    const BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
    // A nonzero biClrUsed takes precedence over the count implied by the depth, such as 1 << 8 =
    // 256 for 8 bits.
    if (h.biClrUsed != 0) return int(h.biClrUsed);
    return h.biBitCount < 31 ? 1 << h.biBitCount : 0;
}

BOOL CDIBitmap::RebuildPalette() {
    delete m_pPalette;
    m_pPalette = nullptr;
    // Deeper pictures carry their colours in the pixels and need no palette, so FALSE is the
    // normal answer for them.
    if (m_pInfo && m_pInfo->bmiHeader.biBitCount <= 8) m_pPalette = new CBmpPalette(this);
    return m_pPalette != nullptr;
}

CPalette* CDIBitmap::BeginPalette(CDC* dc) {
    if (!m_pPalette) return nullptr;
    CPalette* previous = dc->SelectPalette(m_pPalette, FALSE);
    dc->RealizePalette();
    dc->SetStretchBltMode(COLORONCOLOR);
    return previous;
}

void CDIBitmap::EndPalette(CDC* dc, CPalette* previous) {
    // Tests the same member as BeginPalette, so the palette must not be rebuilt between the two
    // calls.
    if (m_pPalette) dc->SelectPalette(previous, FALSE);
}

// With a picture 100 rows high and source.bottom at 30, the copy starts 70 rows above the bottom;
// a destination 20 high then shows rows 10 to 29 from the top.
int CDIBitmap::DrawPart(CDC* dc, const CRect& destination, const CRect& source) {
    if (!m_pInfo || !m_pBits) return 0;
    CPalette* previous = BeginPalette(dc);
    // The call counts source rows from the picture's bottom row.
    const int lines = ::SetDIBitsToDevice(dc->m_hDC, destination.left, destination.top,
                                          DWORD(destination.Width()), DWORD(destination.Height()),
                                          source.left, GetHeight() - source.bottom, 0,
                                          UINT(GetHeight()), m_pBits, m_pInfo, DIB_RGB_COLORS);
    EndPalette(dc, previous);
    return lines;
}

void CDIBitmap::DrawStretched(CDC* dc, int left, int top, int width, int height) {
    if (!m_pInfo || !m_pBits) return;
    CPalette* previous = BeginPalette(dc);
    ::StretchDIBits(dc->m_hDC, left, top, width, height, 0, 0, GetWidth(), GetHeight(), m_pBits,
                    m_pInfo, DIB_RGB_COLORS, SRCCOPY);
    EndPalette(dc, previous);
}

void CDIBitmap::Draw(CDC* dc, int left, int top) {
    DrawStretched(dc, left, top, GetWidth(), GetHeight());
}

// Replaces the held picture. Each failure path frees both blocks, so the previous picture is gone
// even when the call returns FALSE.
BOOL CDIBitmap::CreateFromBitmap(CDC* dc, CBitmap* bitmap) {
    BITMAP bm{};
    if (!bitmap || !bitmap->GetBitmap(&bm)) {
        FreePicture();
        return FALSE;
    }

    // The rows: one byte a pixel up to 8 bits, else three, in whole 32-bit words.
    const int bits = bm.bmBitsPixel <= 8 ? bm.bmBitsPixel : 24;
    // A 24-bit row of 5 pixels has 15 bytes and takes 16. Depths of 1 and 4 bits get more room
    // than their packed rows fill.
    const std::size_t row_bytes = ((std::size_t(bm.bmWidth) * (bits <= 8 ? 1 : 3) + 3) / 4) * 4;
    std::free(m_pBits);
    m_pBits = static_cast<LPBYTE>(std::malloc(row_bytes * std::size_t(bm.bmHeight)));
    if (!m_pBits) { // could not allocate data storage
        FreePicture();
        return FALSE;
    }

    const int colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    std::free(m_pInfo);
    // Zeroed memory leaves biClrUsed at 0, so GetNumColors derives the count from the depth.
    m_pInfo = static_cast<BITMAPINFO*>(
        std::calloc(1, sizeof(BITMAPINFOHEADER) + std::size_t(colors) * sizeof(RGBQUAD)));
    if (!m_pInfo) { // could not allocate BITMAPINFO struct
        FreePicture();
        return FALSE;
    }

    BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight; // positive: rows bottom-up
    h.biPlanes = bm.bmPlanes;
    h.biBitCount = WORD(bits);
    h.biCompression = BI_RGB;
    // The size of the rows as stored here (the bitmap's own bit count would overstate it for
    // bitmaps of more than 24 bits).
    h.biSizeImage = DWORD(((bits * bm.bmWidth + 31) / 32) * 4 * bm.bmHeight);

    if (::GetDIBits(dc->m_hDC, *bitmap, 0, UINT(bm.bmHeight), m_pBits, m_pInfo, DIB_RGB_COLORS) !=
        bm.bmHeight) {
        // GetDIBits did not return the full number of requested scan lines
        FreePicture();
        return FALSE;
    }
    // Has to follow GetDIBits, which fills in the colour table as well as the rows.
    RebuildPalette();
    return TRUE;
}

BOOL CDIBitmap::LoadFromResource(LPCSTR name) {
    // LR_CREATEDIBSECTION keeps the resource's own colour depth instead of converting it to the
    // display's.
    HANDLE loaded = ::LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!loaded) return FALSE;
    CBitmap bitmap;
    bitmap.Attach(reinterpret_cast<HGDIOBJ>(loaded));
    CClientDC screen(CWnd::FromHandle(::GetDesktopWindow()));
    const BOOL read = CreateFromBitmap(&screen, &bitmap);
    // The rows have been copied by now, so the GDI bitmap is no longer needed, whether or not the
    // copy succeeded.
    bitmap.DeleteObject();
    return read; // the screen's device context is released with `screen`
}
