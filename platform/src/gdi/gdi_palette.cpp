// Logical palettes. Every surface is true colour, so a palette changes no pixel: the calls
// keep what was selected and realised, as callers and tests read it back.
#include "gdi/device_context.h"

#include <algorithm>

using namespace plat::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // 0x300 is the version number a LOGPALETTE must carry. An empty palette is refused, so one
    // made here has at least one entry.
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Palette>();
    // The array runs on past the structure's declared end, so the caller must supply palNumEntries
    // entries. They are copied, and the input may be released after the call.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return add<HPALETTE>(std::move(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL force_background) {
    return with_dc(hdc, HPALETTE(nullptr), [&](DeviceContext& dc) -> HPALETTE {
        // Checked before the state is touched: a failed call leaves the former palette selected.
        if (!find<Palette>(palette)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        HPALETTE old = dc.state.palette;
        dc.state.palette = palette;
        dc.state.palette_background = force_background != FALSE;
        return old;
    });
}

UINT RealizePalette(HDC hdc) {
    return with_dc(hdc, UINT(GDI_ERROR_INT), [](DeviceContext& dc) {
        // Counted even when the palette lookup below fails, so the counter tells how often the
        // call was made on this context.
        ++dc.realizations;
        const Palette* p = find<Palette>(dc.state.palette);
        return p ? UINT(p->entries.size()) : 0u;
    });
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
    const Palette* p = find<Palette>(palette);
    if (!p) return 0;
    const UINT size = UINT(p->entries.size());
    // A null buffer asks for the number of entries, and start and count are then ignored.
    if (!out) return size;
    if (start >= size) return 0;
    // The subtraction cannot wrap, because start is below size here. With 16 entries, start 10 and
    // count 20, six are copied.
    const UINT n = std::min(count, size - start);
    std::copy_n(p->entries.begin() + start, n, out);
    return n;
}
