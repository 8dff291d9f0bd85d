/*
 * Keeps GDI objects in one mutex-guarded map from number to owning pointer, and makes the stock
 * objects and blank bitmaps that go into it. An object enters through add_object, which answers
 * its number; find_object lends a raw pointer while the table keeps ownership, and remove_object
 * ends the object's life. Stock objects enter the same way on first request, and their handles are
 * remembered so that later requests answer the same one.
 */
#include "gdi/objects.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace plat::gdi {

namespace {

// Painting happens on the user-interface thread, but objects may be made and freed on any
// thread (a worker loading a picture), so the table itself is locked.
struct ObjectTable {
    std::mutex mutex;
    // Objects live on the heap behind their pointers, so growth of the map moves none of them and
    // a pointer from find_object survives later additions.
    std::unordered_map<HandleValue, std::unique_ptr<GdiObject>> objects;
    // Counts up from 1, so the first handle is 16 and a removed object's number is not given to
    // the next one.
    HandleValue next = 1;
};

ObjectTable& table() {
    static ObjectTable* t =
        new ObjectTable; // outlives every static destructor that frees GDI objects
    return *t;
}

} // namespace

// A bottom-up bitmap starts at its last stored row and steps backwards: with width 4 and height 3
// the view begins at pixel 8 with stride -4, so row 2 lands on pixel 0. Empty storage gives a null
// view of size zero.
Surface Bitmap::surface() {
    if (storage.empty()) return {};
    if (bottom_up)
        return {storage.data() + std::ptrdiff_t(height - 1) * width, width, height, -width};
    return {storage.data(), width, height, width};
}

HandleValue add_object(std::unique_ptr<GdiObject> object) {
    ObjectTable& t = table();
    std::lock_guard lock(t.mutex);
    // Values step by 16 so a handle never looks like a small integer or a stock number.
    const HandleValue value = (t.next++) << 4;
    t.objects.emplace(value, std::move(object));
    return value;
}

GdiObject* find_object(HandleValue handle) {
    ObjectTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second.get();
}

bool remove_object(HandleValue handle) {
    // Declared outside the locked block so the object is destroyed after the mutex is released.
    // The mutex is not recursive: a destructor that came back to the table under the lock would
    // deadlock.
    std::unique_ptr<GdiObject> doomed;
    {
        ObjectTable& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(handle);
        if (it == t.objects.end()) return false;
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return true;
}

std::vector<GdiObject*> objects_of_kind(ObjectKind kind) {
    ObjectTable& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<GdiObject*> out;
    for (auto& [value, object] : t.objects) {
        if (object->kind == kind) out.push_back(object.get());
    }
    return out;
}

namespace {

template <class T> std::unique_ptr<T> make_stock() {
    auto o = std::make_unique<T>();
    o->stock = true;
    return o;
}

std::unique_ptr<GdiObject> make_stock_brush(COLORREF color, bool hollow) {
    auto b = make_stock<Brush>();
    b->color = color;
    b->hollow = hollow;
    return b;
}

std::unique_ptr<GdiObject> make_stock_font(const char* face, int height, int weight) {
    auto f = make_stock<Font>();
    f->request.lfHeight = height;
    f->request.lfWeight = weight;
    f->request.lfCharSet = DEFAULT_CHARSET;
    f->request.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The request starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated even when cut.
    std::strncpy(f->request.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

std::unique_ptr<GdiObject> make_stock_object(int which) {
    switch (which) {
    case WHITE_BRUSH:
        return make_stock_brush(RGB(255, 255, 255), false);
    case LTGRAY_BRUSH:
        return make_stock_brush(RGB(192, 192, 192), false);
    case GRAY_BRUSH:
        return make_stock_brush(RGB(128, 128, 128), false);
    case DKGRAY_BRUSH:
        return make_stock_brush(RGB(64, 64, 64), false);
    case BLACK_BRUSH:
        return make_stock_brush(RGB(0, 0, 0), false);
    case NULL_BRUSH:
        return make_stock_brush(0, true);
    case SYSTEM_FONT:
        return make_stock_font("System", 16, FW_BOLD);
    case ANSI_VAR_FONT:
        return make_stock_font("MS Sans Serif", 12, FW_NORMAL);
    case DEFAULT_GUI_FONT:
        return make_stock_font("MS Shell Dlg", -11, FW_NORMAL);
    case DEFAULT_PALETTE: {
        // The twenty static colours of the system palette.
        static const BYTE colours[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        auto p = make_stock<Palette>();
        for (const auto& c : colours)
            p->entries.push_back({c[0], c[1], c[2], 0});
        return p;
    }
    default:
        return nullptr;
    }
}

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

} // namespace

HGDIOBJ stock_object(int which) {
    if (which < 0 || which >= kStockCount) return nullptr;
    static std::mutex mutex;
    static HandleValue handles[kStockCount] = {};
    // Held across the lookup, the making and the storing, so two threads asking at once cannot
    // create the same stock object twice. add_object takes the table's mutex inside this one;
    // table code must not call back here while holding its own.
    std::lock_guard lock(mutex);
    if (handles[which] == 0) {
        auto object = make_stock_object(which);
        // A number in range but without a case above stays 0 in the array and answers null each
        // time.
        if (!object) return nullptr;
        handles[which] = add_object(std::move(object));
    }
    return handle_from<HGDIOBJ>(handles[which]);
}

HBITMAP default_bitmap() {
    static const HBITMAP bitmap = [] {
        auto b = make_stock<Bitmap>();
        b->width = b->height = 1;
        b->bits_per_pixel = 1;
        b->storage.assign(1, 0x00FFFFFF);
        return add<HBITMAP>(std::move(b));
    }();
    return bitmap;
}

// Larger bitmaps than this are refused rather than attempted (2^28 pixels, 1 GiB).
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

HBITMAP make_bitmap(int width, int height) {
    // The product is taken in 64 bits, since 65536 × 65536 would overflow an int before the
    // comparison. A zero width or height passes and gives a bitmap without pixels.
    if (width < 0 || height < 0 || std::int64_t(width) * height > kMaxPixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    try {
        b->storage.assign(std::size_t(width) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return add<HBITMAP>(std::move(b));
}

} // namespace plat::gdi
