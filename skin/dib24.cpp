/*
 * Allocates a 24-bit pixel buffer with a matching bitmap header and hands both to GDI. Create has
 * to succeed before pixels are set, since it supplies the buffer and the row stride; Draw without
 * a buffer returns 0.
 */
#include "skin/dib24.h"

#include <cstdint>
#include <new>

namespace {
// Buffers above this size are treated as memory the system does not have (256 MiB).
constexpr std::int64_t kMaxBytes = std::int64_t(1) << 28;
} // namespace

CDib24::CDib24() = default;

CDib24::~CDib24() {
    delete[] m_pBits;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = 0;
}

bool CDib24::Create(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Rows are padded to whole 32-bit words: 5 pixels need 120 bits, rounded up to 128, so the
    // stride is 16 bytes.
    const std::int64_t stride = ((std::int64_t(width) * 24 + 31) / 32) * 4;
    if (stride * height > kMaxBytes) return false;
    BYTE* bits = new (std::nothrow) BYTE[std::size_t(stride * height)];
    if (!bits) return false;
    // The old buffer goes only once the new one exists, so a failed call keeps the previous
    // picture.
    delete[] m_pBits;
    m_pBits = bits;
    m_nStride = int(stride);
    m_bih = {};
    m_bih.biSize = sizeof(BITMAPINFOHEADER);
    m_bih.biWidth = width;
    m_bih.biHeight = -height; // rows run top-down
    m_bih.biPlanes = 1;
    m_bih.biBitCount = 24;
    m_bih.biCompression = BI_RGB;
    m_bih.biSizeImage = DWORD(stride * height);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

int CDib24::Draw(CDC* dc, int left, int top) const {
    if (!m_pBits) return 0;
    return ::SetDIBitsToDevice(dc->m_hDC, left, top, DWORD(m_nWidth), DWORD(m_nHeight), 0, 0, 0,
                               UINT(m_nHeight), m_pBits,
                               reinterpret_cast<const BITMAPINFO*>(&m_bih), DIB_RGB_COLORS);
}
