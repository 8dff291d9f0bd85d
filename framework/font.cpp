/*
 * Finds or makes the temporary CFont wrapper for a font handle.
 */
#include "framework/font.h"

#include "framework/temporary_map.h"

CFont* CFont::FromHandle(HFONT handle) {
    return afx::TemporaryMap::get<CFont>(handle);
}
