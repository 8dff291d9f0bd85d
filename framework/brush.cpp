/*
 * Looks up the wrapper object for a brush handle through the temporary map.
 */
#include "framework/brush.h"

#include "framework/temporary_map.h"

CBrush* CBrush::FromHandle(HBRUSH handle) {
    return afx::TemporaryMap::get<CBrush>(handle);
}
