#include "gdi/text/font_library.h"

#include "showing_start.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <future>

namespace plat::gdi::text {

namespace {

// The display opens for the first window or message box, whose text follows soon: the font
// configuration loads while the display sets itself up and the window is made.
const bool g_prepared_with_the_display =
    ShowingStart::process().at(ShowingMoment::opening_display, FontLibrary::prepare);

} // namespace

FontLibrary& FontLibrary::instance() {
    static FontLibrary library;
    return library;
}

void FontLibrary::prepare() {
    // The future waits for the thread when the process ends, so the library is never
    // half-made while static objects are destroyed.
    static const std::future<void> preparing = std::async(std::launch::async, [] { instance(); });
}

FontLibrary::FontLibrary() {
    FT_Library freetype = nullptr;
    // On failure freetype_ stays empty: open() then returns null, though match() still works.
    if (FT_Init_FreeType(&freetype) == 0)
        freetype_ = std::shared_ptr<FT_LibraryRec_>(freetype, FT_Done_FreeType);
}

std::optional<FaceLocation> FontLibrary::match(const FontRequest& request) {
    std::lock_guard lock(mutex_);
    return matcher_.match(request);
}

std::shared_ptr<const Font> FontLibrary::open(const FontRequest& request) {
    std::lock_guard lock(mutex_);
    if (auto found = fonts_.find(request); found != fonts_.end()) return found->second;
    if (!freetype_) return nullptr;
    const std::optional<FaceLocation> location = matcher_.match(request);
    if (!location) return nullptr;
    std::shared_ptr<const Font> font = Font::open(freetype_, *location, request);
    // Failures are not stored, so an equal request later tries again.
    if (font) fonts_.emplace(request, font);
    return font;
}

} // namespace plat::gdi::text
