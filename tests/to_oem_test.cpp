// to_oem for whatever console this system has: what holds in every encoding.

#include <gtest/gtest.h>

#include <string>

#include "console.h"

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
  const char* const text = "\xD0\xE0\xE7\xEC\xE5\xF0 lst = ";
  std::string label = text;  // not const: to_oem must not need it to be
  to_oem(label);
  EXPECT_EQ(label, text);
}
