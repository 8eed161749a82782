// A case that skips without saying why.

#include <gtest/gtest.h>

TEST(Planted, SkipsWithoutAReason) { GTEST_SKIP(); }
