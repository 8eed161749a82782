// to_oem for whatever console this system has: what holds in every encoding.

#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "labels.h"

TEST(ToOem, EmptyTextGivesEmptyText) { EXPECT_EQ(to_oem(std::string()), ""); }

TEST(ToOem, AsciiComesBackUnchanged) {
  std::string ascii;
  for (char c = 0x01; c < 0x7F; ++c) ascii += c;
  ascii += '\x7F';
  EXPECT_EQ(to_oem(ascii), ascii);
}

TEST(ToOem, TextEndsBeforeItsFirstNul) {
  EXPECT_EQ(to_oem(std::string("lst\0 = \xD0", 8)), "lst");
  EXPECT_EQ(to_oem(std::string("\0lst", 4)), "");
}

TEST(ToOem, LeavesItsInputAsItWas) {
  // Not const, so that a to_oem that wrote into it would compile.
  std::string label = lst_size_label;
  to_oem(label);
  EXPECT_EQ(label, lst_size_label);
}
