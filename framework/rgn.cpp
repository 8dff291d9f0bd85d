/*
 * Finds or makes the temporary CRgn for a handle; null gives null.
 */
#include "framework/rgn.h"

#include "framework/temporary_map.h"

CRgn* CRgn::FromHandle(HRGN handle) {
    return afx::TemporaryMap::get<CRgn>(handle);
}
