#include "gdi/text/font_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace plat::gdi::text;

namespace {

FontRequest request(const char* face, int height, int weight = 400) {
    FontRequest r;
    r.face = face;
    r.height = height;
    r.weight = weight;
    r.generic = GenericFamily::sans_serif;
    return r;
}

std::shared_ptr<const Font> open(const FontRequest& r) {
    auto font = FontLibrary::instance().open(r);
    EXPECT_TRUE(font) << r.face;
    return font;
}

int ink_pixels(const Glyph& glyph) {
    return static_cast<int>(std::count_if(glyph.coverage.begin(), glyph.coverage.end(),
                                          [](std::uint8_t a) { return a >= 128; }));
}

} // namespace

TEST(FontLibrary, SystemFaceNamesResolveToTheirFreeFamilies) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"MS Shell Dlg", "Liberation Sans"},
        {"Arial CE", "Liberation Sans"},      {"Trebuchet", "DejaVu Sans"},
        {"Trebuchet MS", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        for (const int weight : {400, 700}) {
            const auto face = FontLibrary::instance().match(request(c.face, -12, weight));
            ASSERT_TRUE(face) << c.face;
            EXPECT_EQ(face->family, c.family) << c.face;
            EXPECT_EQ(face->weight, weight) << c.face << " has a face of its own in " << weight;
        }
    }
}

TEST(FontLibrary, UninstalledFaceFallsBackToItsGenericFamily) {
    FontRequest serif = request("Nonexistent Garamond", -12);
    serif.generic = GenericFamily::serif;
    FontRequest mono = request("Nonexistent Console", -12);
    mono.generic = GenericFamily::monospace;
    const auto serif_face = FontLibrary::instance().match(serif);
    const auto mono_face = FontLibrary::instance().match(mono);
    const auto sans_face = FontLibrary::instance().match(request("Nonexistent Helvetica", -12));
    ASSERT_TRUE(serif_face && mono_face && sans_face);
    EXPECT_NE(serif_face->family.find("Serif"), std::string::npos) << serif_face->family;
    EXPECT_NE(mono_face->family.find("Mono"), std::string::npos) << mono_face->family;
    EXPECT_NE(sans_face->family.find("Sans"), std::string::npos) << sans_face->family;
    EXPECT_EQ(open(mono)->metrics().fixed_pitch, true);
}

TEST(Font, HeightsAreEmSizesWhenNegativeAndCellHeightsWhenPositive) {
    // The dialog font: Liberation Sans has Arial's Windows metrics (ascent 1854, descent 434
    // of 2048 units), so 12 pixels to the em give a 14-pixel cell.
    const auto dialog = open(request("MS Sans Serif", -12));
    EXPECT_EQ(dialog->pixel_size(), 12);
    EXPECT_EQ(dialog->metrics().ascent, 11);
    EXPECT_EQ(dialog->metrics().descent, 3);
    EXPECT_EQ(dialog->metrics().height, 14);
    EXPECT_EQ(dialog->metrics().internal_leading, 2);
    EXPECT_EQ(dialog->metrics().average_char_width, 5);

    for (const int cell : {13, 16, 20, 31}) {
        const auto font = open(request("Arial CE", cell));
        EXPECT_NEAR(font->metrics().height, cell, 1) << cell;
        EXPECT_LT(font->pixel_size(), cell) << cell;
    }
    // No height means the default size; absurd heights are held to a sane range.
    EXPECT_EQ(open(request("Arial CE", 0))->pixel_size(), 12);
    EXPECT_EQ(open(request("Arial CE", std::numeric_limits<int>::min()))->pixel_size(), 1024);
    EXPECT_EQ(open(request("Arial CE", std::numeric_limits<int>::max()))->pixel_size(), 1024);
}

TEST(Font, BoldIsSynthesisedOnlyWhenTheFamilyHasNoBoldFace) {
    const auto real_bold = open(request("Arial CE", -13, 700));
    EXPECT_FALSE(real_bold->synthetic_bold());
    EXPECT_EQ(real_bold->metrics().weight, 700);

    // A family with a regular face only.
    const auto regular = open(request("DejaVu Math TeX Gyre", -15, 400));
    const auto bold = open(request("DejaVu Math TeX Gyre", -15, 700));
    ASSERT_EQ(bold->family(), "DejaVu Math TeX Gyre");
    EXPECT_TRUE(bold->synthetic_bold());
    EXPECT_EQ(bold->metrics().weight, 700);
    for (const unsigned char c : {'H', 'o', 'l'}) {
        EXPECT_GT(ink_pixels(bold->glyph(c)), ink_pixels(regular->glyph(c))) << c;
        EXPECT_EQ(bold->advance(c), regular->advance(c) + 1) << c;
    }
}

TEST(Font, PolishLettersHaveTheirOwnGlyphs) {
    // ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż in Windows-1250.
    const std::string polish =
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    for (const char* face : {"MS Sans Serif", "Trebuchet"}) {
        const auto font = open(request(face, -15));
        for (const char c : polish) {
            const Glyph& glyph = font->glyph(static_cast<unsigned char>(c));
            EXPECT_FALSE(glyph.missing) << face << " " << int(static_cast<unsigned char>(c));
            EXPECT_GT(ink_pixels(glyph), 0);
        }
        // ł is neither l nor a question mark.
        const Glyph& l_stroke = font->glyph(0xB3);
        for (const unsigned char other : {'l', '?'}) {
            const Glyph& g = font->glyph(other);
            EXPECT_TRUE(g.coverage != l_stroke.coverage || g.left != l_stroke.left) << face;
        }
        EXPECT_GT(l_stroke.width, font->glyph('l').width) << face;
    }
}

TEST(Font, QualityChoosesGreyEdgesOrOneBitGlyphs) {
    FontRequest smooth = request("Arial CE", -13);
    FontRequest mono = smooth;
    mono.antialiased = false;
    const auto has_grey = [](const Font& font) {
        for (const unsigned char c : {'O', 'a', 'g', 's'})
            for (const std::uint8_t a : font.glyph(c).coverage)
                if (a != 0 && a != 255) return true;
        return false;
    };
    EXPECT_TRUE(has_grey(*open(smooth)));
    EXPECT_FALSE(has_grey(*open(mono)));
    EXPECT_GT(ink_pixels(open(mono)->glyph('O')), 0);
}

TEST(Font, ControlCharactersTakeNoRoom) {
    const auto font = open(request("MS Sans Serif", -12));
    for (const unsigned char c : {'\0', '\t', '\r', '\n', '\x81'}) {
        EXPECT_EQ(font->advance(c), 0) << int(c);
        EXPECT_TRUE(font->glyph(c).coverage.empty()) << int(c);
    }
    EXPECT_EQ(font->text_width("a\r\nb"), font->text_width("ab"));
}

TEST(FontLibrary, SameRequestGivesTheSameFont) {
    const auto a = open(request("Trebuchet", -15, 700));
    const auto b = open(request("Trebuchet", -15, 700));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), open(request("Trebuchet", -16, 700)).get());
}
