// CRgn: a region.
#pragma once

#include "framework/gdi_object.h"

// Wraps a region handle kept in the base's m_hObject and passes it to the GDI region calls.
class CRgn : public CGdiObject {
public:
    static CRgn* FromHandle(HRGN handle);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }

    BOOL CreateRectRgn(int left, int top, int right, int bottom) {
        return Attach(::CreateRectRgn(left, top, right, bottom));
    }
    BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    // This region receives the result and must already exist; b may be null for RGN_COPY, which
    // uses a alone.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        return ::CombineRgn(*this, *a, b ? HRGN(*b) : nullptr, mode);
    }
    int GetRgnBox(LPRECT box) const { return ::GetRgnBox(*this, box); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
};
