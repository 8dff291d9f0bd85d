// CBrush: a GDI brush.
#pragma once

#include "framework/gdi_object.h"

// Wraps a GDI brush handle and converts to it implicitly for GDI calls.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Cannot report a failed creation; CreateSolidBrush returns the result.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    static CBrush* FromHandle(HBRUSH handle);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
};
