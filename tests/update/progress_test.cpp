#include "update/progress.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

TEST(UpdateProgress, StartsEmptyAndZero) {
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "");
    EXPECT_EQ(g_UpdateProgress.strTransfer.Get(), "");
    EXPECT_EQ(g_UpdateProgress.iManifestSize, 0);
    EXPECT_EQ(g_UpdateProgress.iManifestPos, 0);
    EXPECT_EQ(g_UpdateProgress.bFinished, 0);
    EXPECT_EQ(g_UpdateProgress.bStarted, 0);
    EXPECT_EQ(g_UpdateProgress.bClosing, 0);
}

// A reader copying while a writer keeps replacing the text sees one of the whole texts,
// never a mixture or a cut one. The texts are long enough to live outside the string object.
TEST(SharedText, ReaderSeesOldOrNewTextWhole) {
    const std::string a(300, 'a');
    const std::string b = "Pobieranie " + std::string(200, 'b');
    SharedText text;
    text.Set(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            text.Set(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        std::string seen = text.Get();
        ASSERT_TRUE(seen == a || seen == b) << seen.size();
    }
    stop = true;
    writer.join();
}

} // namespace
