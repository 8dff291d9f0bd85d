/*
 * Finds or makes the temporary CPalette for a handle; null gives null.
 */
#include "framework/palette.h"

#include "framework/temporary_map.h"

CPalette* CPalette::FromHandle(HPALETTE handle) {
    return afx::TemporaryMap::get<CPalette>(handle);
}
