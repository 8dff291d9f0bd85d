/*
 * Runs the two key readers over tables of settings texts and checks both the return value, which
 * tells whether the key was found, and the output, which is overwritten even when it wasn't.
 */
#include "settings/config_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadIntKey, TakesTheDigitsAfterTheFirstEqualsSign) {
    const std::string many_nines(120, '9');
    // Together with the 120 nines this shows that the value decides and not the number of digits:
    // 150 zeros and a 7 still give 7, while the nines overflow and give 0.
    const std::string zeros_then_seven = std::string(150, '0') + "7";
    struct Case {
        std::string text;
        int found;
        int value;
    };
    const Case cases[] = {
        {"a=1\r\niAction1=17\r\nb=2", 1, 17},
        {"iAction1=-3", 1, 0}, // a sign is no digit
        {"iAction1= 5", 1, 0},
        {"iAction1=x", 1, 0},
        {"iAction1=", 1, 0},
        {"iAction1=12abc", 1, 12},
        {"iAction1\r\nother=5", 1, 5},         // the "=" may stand on a later line
        {"xiAction1yy=4\r\niAction1=9", 1, 4}, // the first occurrence wins, inside anything
        {"iAction1=2147483647", 1, 2147483647},
        {"iAction1=2147483648", 1, 0}, // beyond an int
        {"iAction1=" + many_nines, 1, 0},
        {"iAction1=" + zeros_then_seven, 1, 7},
        {"iAction2=3", 0, 0},
        {"iAction1 3", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -99 shows that a missing key sets the value to 0 too, so only the return
        // value tells it from "iAction1=0".
        int value = -99;
        EXPECT_EQ(ReadIntKey(c.text.c_str(), "iAction1", value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReadTextKey, TakesTheRestOfTheLine) {
    const std::string long_value(150, 'p');
    struct Case {
        std::string text;
        int found;
        std::string value;
    };
    // A value ends at the first \r or \n; trailing spaces and further equals signs belong to it.
    const Case cases[] = {
        {"ProxyAdres=proxy.example \r\nProxyPort=8080", 1, "proxy.example "},
        {"ProxyAdres=a=b c\nx", 1, "a=b c"},
        {"ProxyAdres=a\rb", 1, "a"},
        {"ProxyAdres=", 1, ""},
        {"ProxyAdres=" + long_value, 1, long_value}, // kept whole, not cut at 99 bytes
        {"ProxyAdres", 0, ""},
        {"ProxyUser=u", 0, ""},
    };
    for (const auto& c : cases) {
        std::string value = "old";
        EXPECT_EQ(ReadTextKey(c.text.c_str(), "ProxyAdres", value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace
