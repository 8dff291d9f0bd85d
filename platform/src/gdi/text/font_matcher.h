// Finds the installed face file for a font request through fontconfig, with the project's own
// face-name rules added to the system's configuration.
#pragma once

#include "gdi/text/font_request.h"

#include <optional>
#include <string>

struct _FcConfig;

namespace plat::gdi::text {

// One face inside a font file, as fontconfig describes it.
struct FaceLocation {
    std::string file;
    int index = 0;
    std::string family; // UTF-8, as the font names itself
    int weight = 400;   // 100 ... 900
    bool italic = false;
    // The family has no face of the requested weight or slant: the glyphs are made bolder or
    // slanted when drawn.
    bool embolden = false;
    bool oblique = false;
};

class FontMatcher {
public:
    // Loads the system's configuration and fonts, then the project's rules. ok() tells
    // whether that worked; a matcher that is not ok matches nothing.
    FontMatcher();
    ~FontMatcher();
    FontMatcher(const FontMatcher&) = delete;
    FontMatcher& operator=(const FontMatcher&) = delete;

    bool ok() const { return config_ != nullptr; }

    // The nearest installed face: the requested family or what the rules map it to, else the
    // generic family's default.
    std::optional<FaceLocation> match(const FontRequest& request) const;

private:
    _FcConfig* config_ = nullptr;
};

} // namespace plat::gdi::text
