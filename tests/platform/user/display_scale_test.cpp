// The whole factor windows show at on a display, and the picture at that factor.
#include "user/display/display_scale.h"

#include <gtest/gtest.h>

using plat::user::display_scale;
using plat::user::scaled_picture;

TEST(DisplayScale, TheDesktopsVariablesFirstThenTheDisplaysDensity) {
    struct Case {
        const char* gdk;
        const char* qt;
        float dpi;
        int factor;
    };
    // The first variable wins over the second ("3" over "1"), and both win over the density: "1.5"
    // gives 1 even at 192 dpi. Otherwise the factor is the density over 96 with halves going down:
    // 144 is 1.5 and gives 1, 168 is 1.75 and gives 2. The result stops at 8, and an unknown
    // density of 0 gives 1.
    const Case cases[] = {
        {nullptr, nullptr, 0, 1},   {nullptr, nullptr, 96, 1},  {nullptr, nullptr, 144, 1},
        {nullptr, nullptr, 168, 2}, {nullptr, nullptr, 192, 2}, {nullptr, nullptr, 288, 3},
        {"2", nullptr, 96, 2},      {"", "1.5", 192, 1},        {nullptr, "2.5", 96, 2},
        {"0", "x", 192, 2},         {"3", "1", 96, 3},          {nullptr, nullptr, 9999, 8},
        {"100", nullptr, 96, 1}, // no sensible factor: ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(display_scale(c.gdk, c.qt, c.dpi), c.factor)
            << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-") << " " << c.dpi;
}

TEST(DisplayScale, EveryPixelBecomesASquare) {
    const std::vector<std::uint32_t> picture = {1, 2, 3, 4, 5, 6}; // three by two
    EXPECT_EQ(scaled_picture(picture, 3, 2, 1), picture);
    const std::vector<std::uint32_t> doubled = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                                4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(scaled_picture(picture, 3, 2, 2), doubled);
    // Three by two at factor 3 is nine by six, 54 pixels; the last one repeats the last source
    // pixel.
    EXPECT_EQ(scaled_picture(picture, 3, 2, 3).size(), 54u);
    EXPECT_EQ(scaled_picture(picture, 3, 2, 3)[53], 6u);
}
