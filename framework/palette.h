// CPalette: a logical palette.
#pragma once

#include "framework/gdi_object.h"

// Wraps a palette handle kept in the base's m_hObject, which new palettes enter through Attach.
class CPalette : public CGdiObject {
public:
    static CPalette* FromHandle(HPALETTE handle);
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }

    BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
    int GetEntryCount() const {
        // GetObject writes a palette's entry count as one WORD.
        WORD count = 0;
        return GetObject(sizeof count, &count) ? count : 0;
    }
};
