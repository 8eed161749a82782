// to_oem through the system's own code pages, where they are the Russian
// ones: Windows-1251 for ANSI and CP866 for the console.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "console.h"

namespace {

// Skips each test where the system's code pages are others; a skip in
// SetUp, unlike one in a helper, keeps the test body from running.
class ToOemRussian : public testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 1251 || GetOEMCP() != 866) {
      GTEST_SKIP() << "the code pages are " << GetACP() << " and " << GetOEMCP()
                   << ", not 1251 and 866";
    }
  }
};

TEST_F(ToOemRussian, WorkedExample) {
  EXPECT_EQ(
      to_oem("\xD0\xE0\xE7\xEC\xE5\xF0\x20\xF1\xEF\xE8\xF1\xEA\xE0\x20\x6C\x73\x74\x20\x3D\x20"),
      "\x90\xA0\xA7\xAC\xA5\xE0\x20\xE1\xAF\xA8\xE1\xAA\xA0\x20\x6C\x73\x74\x20\x3D\x20");
}

TEST_F(ToOemRussian, EveryByteGivesOneByte) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const std::string oem = to_oem(all);
  EXPECT_EQ(oem.size(), all.size());
  EXPECT_EQ(oem.substr(0, 0x7F), all.substr(0, 0x7F));
}

}  // namespace
