// CBitmap: a GDI bitmap.
#pragma once

#include "framework/gdi_object.h"
#include "framework/geometry.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP handle);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }

    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // A bitmap resource of the program, as a device bitmap.
    BOOL LoadBitmap(UINT id);
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    CSize SetBitmapDimension(int width, int height);
    CSize GetBitmapDimension() const;
};
