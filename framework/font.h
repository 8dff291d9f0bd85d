// CFont: a GDI font (the request; the text renderer picks the face).
#pragma once

#include "framework/gdi_object.h"

// Creates GDI fonts and hands each new handle to the inherited Attach, which keeps it for the base
// destructor to delete. When Windows returns no font, Attach answers FALSE and the handle held
// before stays.
class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT handle);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strike_out, BYTE char_set, BYTE out_precision,
                    BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face_name) {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic,
                                    underline, strike_out, char_set, out_precision, clip_precision,
                                    quality, pitch_and_family, face_name));
    }
    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    // Returns the number of bytes stored in out, or zero on failure.
    int GetLogFont(LOGFONTA* out) const { return GetObject(sizeof(LOGFONTA), out); }
};
