// A case that passes and a case that skips, as a test skips where its
// locale is missing.

#include <gtest/gtest.h>

TEST(Planted, Passes) { EXPECT_EQ(std::string("ab") + "c", "abc"); }

TEST(Planted, SkipsWithoutItsLocale) { GTEST_SKIP() << "xx_XX.PLANTED is not installed"; }
