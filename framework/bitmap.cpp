/*
 * Wraps GDI bitmap creation, loading and the dimension that can be stored with a bitmap.
 */
#include "framework/bitmap.h"

#include "framework/dc.h"
#include "framework/temporary_map.h"
#include "win32/resource.h"

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    return afx::TemporaryMap::get<CBitmap>(handle);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // A null dc is passed on as a null handle, for which GDI creates no bitmap.
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(reinterpret_cast<HGDIOBJ>(
        ::LoadImageA(nullptr, MAKEINTRESOURCEA(WORD(id)), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

CSize CBitmap::SetBitmapDimension(int width, int height) {
    // Stays (0, 0) if the call fails. The dimension is a free note on the bitmap and does not
    // resize its pixels.
    SIZE old{0, 0};
    ::SetBitmapDimensionEx(*this, width, height, &old);
    return old;
}

CSize CBitmap::GetBitmapDimension() const {
    SIZE size{0, 0};
    ::GetBitmapDimensionEx(*this, &size);
    return size;
}
