// A case that fails.

#include <gtest/gtest.h>

TEST(Planted, Fails) { ADD_FAILURE() << "the planted failure"; }
