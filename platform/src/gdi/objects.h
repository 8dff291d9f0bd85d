// The GDI objects behind the handles, and the one table that maps handles to them.
//
// A handle is a number, never an address: a deleted or made-up handle finds nothing, so a
// caller's stale handle fails the call instead of touching freed memory. Device contexts
// live in the same table (device_context.h).
#pragma once

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win32/gdi.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::gdi {

enum class ObjectKind { bitmap, brush, font, palette, region, device_context, icon };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false; // stock objects are never deleted
};

struct Bitmap : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::bitmap;
    Bitmap() : GdiObject(kKind) {}

    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;        // the format the bitmap reports (GetObjectA)
    std::vector<Pixel> storage;     // width × height pixels, rows in `bottom_up` order
    bool bottom_up = false;         // memory order of a DIB section's rows
    bool dib_section = false;       // made by CreateDIBSection or loaded as one
    std::vector<Pixel> color_table; // of sections with 8 bits a pixel or less
    Point dimension;                // SetBitmapDimensionEx

    Surface surface();
};

struct Brush : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::brush;
    Brush() : GdiObject(kKind) {}
    bool hollow = false;
    COLORREF color = 0;
};

// The font as it was asked for; the text renderer resolves it to an installed face.
struct Font : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::font;
    Font() : GdiObject(kKind) {}
    LOGFONTA request{};
};

struct Palette : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::palette;
    Palette() : GdiObject(kKind) {}
    std::vector<PALETTEENTRY> entries;
};

// An HRGN, in the coordinates its creator gave.
struct RegionObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::region;
    RegionObject() : GdiObject(kKind) {}
    Region region;
};

using HandleValue = std::uintptr_t;

// Takes ownership and answers the new handle's value (never 0).
HandleValue add_object(std::unique_ptr<GdiObject> object);
GdiObject* find_object(HandleValue handle);
// Removes and destroys the object; false for an unknown handle.
bool remove_object(HandleValue handle);
// Every object of a kind (device contexts, to see what they hold selected).
std::vector<GdiObject*> objects_of_kind(ObjectKind kind);

template <class H> HandleValue value_of(H handle) {
    return reinterpret_cast<HandleValue>(handle);
}
template <class H> H handle_from(HandleValue value) {
    return reinterpret_cast<H>(value);
}

template <class T, class H> T* find(H handle) {
    GdiObject* o = find_object(value_of(handle));
    return o && o->kind == T::kKind ? static_cast<T*>(o) : nullptr;
}

template <class H, class T> H add(std::unique_ptr<T> object) {
    return handle_from<H>(add_object(std::move(object)));
}

// A new 32-bit bitmap, all black; null (with the last error set) for a negative or
// unreasonably large size, or when memory is short.
HBITMAP make_bitmap(int width, int height);

// Stock objects, made on first use. The default bitmap is the 1 × 1 bitmap that a new
// memory device context holds; it has no stock number.
HGDIOBJ stock_object(int which);
HBITMAP default_bitmap();

} // namespace plat::gdi
