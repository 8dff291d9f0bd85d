// The process's fonts: one fontconfig matcher, one FreeType library, and every font realised
// so far, kept for the life of the process (a program opens a handful of fonts).
#pragma once

#include "gdi/text/font.h"
#include "gdi/text/font_matcher.h"
#include "gdi/text/font_request.h"

#include <map>
#include <memory>
#include <mutex>

namespace plat::gdi::text {

class FontLibrary {
public:
    static FontLibrary& instance();
    // Starts reading the font configuration on another thread, so that it overlaps what the
    // caller does before its first text: reading it takes a few milliseconds, about as long
    // as SDL's start and the first window. instance() waits for it. Only the first call does
    // anything.
    static void prepare();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font for a request, realised on first use. Null only when no installed face can be
    // opened at all. Thread-safe.
    std::shared_ptr<const Font> open(const FontRequest& request);

    // The face a request resolves to, without realising it.
    std::optional<FaceLocation> match(const FontRequest& request);

private:
    FontLibrary();

    std::mutex mutex_;
    FontMatcher matcher_;
    std::shared_ptr<FT_LibraryRec_> freetype_;
    std::map<FontRequest, std::shared_ptr<const Font>> fonts_;
};

} // namespace plat::gdi::text
