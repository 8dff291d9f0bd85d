// Objects: stock objects, brushes, fonts, compatible bitmaps; selecting, describing and
// deleting them.
#include "gdi/device_context.h"

#include <algorithm>
#include <cstring>

namespace plat::gdi {
namespace {

// The cast checks nothing: the caller must already know from the object's kind that the handle
// fits the field.
template <class Tag> HGDIOBJ select_field(Tag*& field, HGDIOBJ object) {
    HGDIOBJ old = field;
    field = static_cast<Tag*>(object);
    return old;
}

HGDIOBJ select_bitmap(DeviceContext& dc, HBITMAP bitmap) {
    // Bitmaps can be exchanged in memory contexts alone; another type gives null and keeps its
    // state.
    if (dc.type != DeviceContext::Type::memory) return nullptr;
    // Has to come before the test below, which would find the bitmap selected in this very context
    // and refuse it.
    if (bitmap == dc.state.bitmap) return bitmap;
    // A bitmap is in one device context at a time; the default one is everybody's.
    if (bitmap != default_bitmap() && selected_anywhere(bitmap)) return nullptr;
    return select_field(dc.state.bitmap, bitmap);
}

// A null `out` asks for the size needed. A buffer smaller than BITMAP receives nothing, whereas
// `describe` fills whatever part fits.
int describe_bitmap(const Bitmap& b, int size, LPVOID out) {
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    // Rounds each row up to whole 16-bit words: 10 pixels at 1 bit take 2 bytes, and 5 pixels at
    // 24 bits (120 bits) take 16.
    bm.bmWidthBytes = ((b.width * b.bits_per_pixel + 15) / 16) * 2;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(b.bits_per_pixel);
    // Only a 32-bit section's memory has the format the caller would expect.
    bm.bmBits =
        b.dib_section && b.bits_per_pixel == 32 ? const_cast<Pixel*>(b.storage.data()) : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return int(sizeof bm);
}

// Copies as much of the value as the buffer holds and returns that byte count. A null `out`
// returns the full size, and a zero or negative size gives 0.
template <class T> int describe(const T& value, int size, LPVOID out) {
    if (!out) return int(sizeof(T));
    const int n = std::min(size, int(sizeof(T)));
    if (n <= 0) return 0;
    std::memcpy(out, &value, std::size_t(n));
    return n;
}

} // namespace

} // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int which) {
    return stock_object(which);
}

// The object's kind, not the handle's static type, decides which field changes. The result is the
// handle held before, so a caller can select it again afterwards; a region is the exception, as
// its case explains.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    return with_dc(hdc, HGDIOBJ(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
        GdiObject* o = find_object(value_of(object));
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        switch (o->kind) {
        case ObjectKind::bitmap:
            return select_bitmap(dc, static_cast<HBITMAP>(object));
        case ObjectKind::brush:
            return select_field(dc.state.brush, object);
        case ObjectKind::font:
            return select_field(dc.state.font, object);
        case ObjectKind::region:
            // The answer is the kind of the new clip region, as a handle value.
            return handle_from<HGDIOBJ>(HandleValue(SelectClipRgn(hdc, static_cast<HRGN>(object))));
        default:
            return nullptr; // palettes go through SelectPalette
        }
    });
}

// Returns the handle held in the current state without giving up ownership. A type outside these
// four gives null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    return with_dc(hdc, HGDIOBJ(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
        switch (type) {
        case OBJ_BRUSH:
            return dc.state.brush;
        case OBJ_FONT:
            return dc.state.font;
        case OBJ_PAL:
            return dc.state.palette;
        case OBJ_BITMAP:
            return dc.state.bitmap;
        default:
            return nullptr;
        }
    });
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = find_object(value_of(object));
    // Contexts and icons have their own calls, DeleteDC and DestroyIcon, and are rejected here as
    // invalid handles.
    if (!o || o->kind == ObjectKind::device_context || o->kind == ObjectKind::icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock objects are shared, so deleting one reports success and leaves it in place.
    if (o->stock) return TRUE;
    // An object selected in a context stays alive, because the context holds just its handle.
    // Saved states get their own check in RestoreDC.
    if (selected_anywhere(object)) return FALSE;
    return remove_object(value_of(object)) ? TRUE : FALSE;
}

// The kind tag makes the casts below valid. The result is the number of bytes written, or the size
// needed when `out` is null; regions, contexts and icons give 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    GdiObject* o = find_object(value_of(object));
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case ObjectKind::bitmap:
        return describe_bitmap(*static_cast<Bitmap*>(o), size, out);
    case ObjectKind::brush: {
        const Brush& b = *static_cast<Brush*>(o);
        return describe(LOGBRUSH{b.hollow ? BS_NULL : BS_SOLID, b.color, 0}, size, out);
    }
    case ObjectKind::font:
        // This is the font as it was asked for in CreateFontIndirectA.
        return describe(static_cast<Font*>(o)->request, size, out);
    case ObjectKind::palette:
        // A palette is described by its number of entries alone, as one WORD; GetPaletteEntries
        // gives the colours.
        return describe(WORD(static_cast<Palette*>(o)->entries.size()), size, out);
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    GdiObject* o = find_object(value_of(object));
    // An unknown handle gives 0 without touching the last error here, unlike GetObjectA.
    if (!o) return 0;
    switch (o->kind) {
    case ObjectKind::bitmap:
        return OBJ_BITMAP;
    case ObjectKind::brush:
        return OBJ_BRUSH;
    case ObjectKind::font:
        return OBJ_FONT;
    case ObjectKind::palette:
        return OBJ_PAL;
    case ObjectKind::region:
        return OBJ_REGION;
    case ObjectKind::device_context:
        return static_cast<DeviceContext*>(o)->type == DeviceContext::Type::memory ? OBJ_MEMDC
                                                                                   : OBJ_DC;
    case ObjectKind::icon:
        return 0; // not a GDI object
    }
    return 0;
}

DWORD GetObjectType(HDC hdc) {
    // Converting through the handle value to HGDIOBJ picks the other overload; passing the HDC on
    // as it is would call this function again.
    return GetObjectType(handle_from<HGDIOBJ>(value_of(hdc)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<Brush>();
    // The top byte is dropped at creation, so fills and GetObjectA see a plain 24-bit colour.
    b->color = color & 0x00FFFFFF;
    return add<HBRUSH>(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // Every device is 32 bits a pixel, so every compatible bitmap is too (also one made for
    // a memory device context that still holds its 1 × 1 default bitmap).
    if (!find_dc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The context is checked but not consulted for a format, and the size goes on as given.
    return make_bitmap(width, height);
}

BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, LPSIZE old) {
    Bitmap* b = find<Bitmap>(bitmap);
    if (!b) return FALSE;
    if (old) *old = {b->dimension.x, b->dimension.y};
    // The dimension is a note for the caller, read back by GetBitmapDimensionEx; the bitmap's
    // width, height and pixels do not change.
    b->dimension = {width, height};
    return TRUE;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size) {
    Bitmap* b = find<Bitmap>(bitmap);
    // A bitmap whose dimension was never set still succeeds, returning whatever the field started
    // with.
    if (!b || !size) return FALSE;
    *size = {b->dimension.x, b->dimension.y};
    return TRUE;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    auto f = std::make_unique<Font>();
    f->request = *font;
    // The caller's array may be full with no terminator, so the last position is forced to zero;
    // with an LF_FACESIZE of 32, at most 31 characters of the name remain.
    f->request.lfFaceName[LF_FACESIZE - 1] = '\0';
    return add<HFONT>(std::move(f));
}

// Packs its arguments into a LOGFONTA and goes through CreateFontIndirectA, so both ways of making
// a font end in the same object.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face_name) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The DWORD options are cut to their low byte, as the structure's fields are bytes.
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strike_out);
    lf.lfCharSet = BYTE(char_set);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    // `lf` starts zeroed and the copy stops one short of the array's end, so the name stays
    // terminated. A null name leaves it empty.
    if (face_name) std::strncpy(lf.lfFaceName, face_name, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
