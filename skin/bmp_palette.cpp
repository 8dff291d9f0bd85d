/*
 * Turns a picture's colour table into a GDI palette; without colours or memory the object stays
 * without one.
 */
#include "skin/bmp_palette.h"

#include "skin/dibitmap.h"

#include <cstdlib>

CBmpPalette::CBmpPalette(const CDIBitmap* picture) {
    const int n = picture->GetNumColors();
    const RGBQUAD* table = picture->GetColorTable();
    if (n <= 0 || !table) return;
    // LOGPALETTE already contains one entry, hence n - 1 more.
    auto* lp = static_cast<LOGPALETTE*>(
        std::malloc(sizeof(LOGPALETTE) + std::size_t(n - 1) * sizeof(PALETTEENTRY)));
    if (!lp) return;
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i)
        lp->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    CreatePalette(lp);
    std::free(lp);
}
