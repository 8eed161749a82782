// A case that passes, one that skips as a test whose locale is missing
// does, and one that skips without saying why.

#include <gtest/gtest.h>

#include <string>

TEST(Rules, Passes) { EXPECT_EQ(std::string("ab") + "c", "abc"); }

TEST(Rules, SkipsSayingWhy) { GTEST_SKIP() << "xx_XX.RULES is not installed"; }

TEST(Rules, SkipsSilently) { GTEST_SKIP(); }
