/*
 * Translates a font request into a fontconfig pattern, lets the configured rules rewrite it, and
 * copies the best match into a FaceLocation. It also decides whether bold or slant must be
 * simulated, by comparing the request with the face found.
 */
#include "gdi/text/font_matcher.h"

#include "gdi/text/font_aliases.h"
#include "text/cp1250.h"

#include <fontconfig/fontconfig.h>

namespace plat::gdi::text {
namespace {

const char* generic_name(GenericFamily generic) {
    switch (generic) {
    case GenericFamily::serif:
        return "serif";
    case GenericFamily::monospace:
        return "monospace";
    case GenericFamily::script:
        return "cursive";
    case GenericFamily::decorative:
        return "fantasy";
    case GenericFamily::any:
    case GenericFamily::sans_serif:
        break;
    }
    return "sans-serif";
}

const FcChar8* fc_text(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

} // namespace

FontMatcher::FontMatcher() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return;
    // The configuration is kept only once the project's rules have loaded too; otherwise it is
    // destroyed and config_ stays null, which match() answers with no face.
    if (!FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8*>(font_aliases_conf()), FcTrue)) {
        FcConfigDestroy(config);
        return;
    }
    config_ = config;
}

FontMatcher::~FontMatcher() {
    if (config_) FcConfigDestroy(config_);
}

std::optional<FaceLocation> FontMatcher::match(const FontRequest& request) const {
    if (!config_) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    if (!request.face.empty())
        FcPatternAddString(pattern, FC_FAMILY, fc_text(plat::text::utf8_from_cp1250(request.face)));
    // The generic family comes after the face name, so a face that is not installed gives
    // way to the nearest family of its kind rather than to whatever the system likes best.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(generic_name(request.generic)));
    const int weight = request.weight > 0 ? request.weight : 400;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The rules must run before the defaults fill in what the pattern lacks, and FcFontMatch
    // expects both steps to be done.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;

    std::optional<FaceLocation> location;
    // The strings fetched here belong to the found pattern, so they are copied into the location
    // before that pattern is destroyed.
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FaceLocation face;
        face.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &face.index);
        FcChar8* family = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch)
            face.family = reinterpret_cast<const char*>(family);
        int fc_weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &fc_weight) == FcResultMatch)
            face.weight = FcWeightToOpenType(fc_weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        face.italic = slant != FC_SLANT_ROMAN;
        // The system's rules may already have marked the synthesis (and then report the
        // weight and slant asked for); without such rules the face's own values tell.
        FcBool embolden = FcFalse;
        FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
        FcMatrix* matrix = nullptr;
        const bool sheared =
            FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
        // Bold is simulated only across the 600 line: asking for 700 and finding 400 emboldens,
        // while asking for 500 and finding 400, or for 700 and finding 600, does not.
        face.embolden = embolden || (weight >= 600 && face.weight < 600);
        face.oblique = sheared || (request.italic && !face.italic);
        // The italic flag is left to mean a face slanted by design, so it and oblique are never
        // both set. Font::open joins them again for the reported metrics.
        if (face.oblique) face.italic = false;
        location = std::move(face);
    }
    FcPatternDestroy(found);
    return location;
}

} // namespace plat::gdi::text
