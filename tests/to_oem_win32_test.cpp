// to_oem on Windows systems with their own code pages, its output
// redirected as a test's is, and the conversion into a given code page. The
// expected text is each label's, read as Windows-1251 through the system's
// tables: what to_oem gives must read back as that.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "console.h"
#include "labels.h"
#include "wide_text.h"

namespace {

std::wstring decode(const std::string& bytes, unsigned code_page) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), size);
  return wide;
}

// The text with each letter outside ASCII as one '?'.
std::string ascii_or_question_marks(const std::wstring& text) {
  std::string result;
  for (const wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// The label's text: its Windows-1251 bytes read by the system.
std::wstring text_of(const char* label) { return decode(label, 1251); }

// Skips each test where the system's code pages are not its own; a skip in
// SetUp, unlike one in a helper, keeps the test body from running. Wine
// takes the code pages from the locale it runs in, and falls back to 1252
// and 437 where that locale is not installed.
template <unsigned Ansi, unsigned Oem>
class OnSystem : public testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() == Ansi && GetOEMCP() == Oem) return;
    const std::string reason = "the code pages are " + std::to_string(GetACP()) + " and " +
                               std::to_string(GetOEMCP()) + ", not " + std::to_string(Ansi) +
                               " and " + std::to_string(Oem) + " (is the locale installed?)";
    GTEST_SKIP() << reason;
  }
};

// Under Wine each system's cases run in the locale that gives these code
// pages: ru_RU, el_GR and ja_JP (tests/windows-tests.cmake).
using Russian = OnSystem<1251, 866>;
using Greek = OnSystem<1253, 737>;
using Japanese = OnSystem<932, 932>;

TEST_F(Russian, EveryByteGivesOneByte) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const std::string oem = to_oem(all);
  EXPECT_EQ(oem.size(), all.size());
  EXPECT_EQ(oem.substr(0, 0x7F), all.substr(0, 0x7F));
}

// CharToOemA's bytes, one for each letter, which read as the label in CP866.
TEST_F(Russian, LabelsReadAsTheirTextInCp866) {
  for (const char* const label : all_labels) {
    const std::string oem = to_oem(label);
    EXPECT_EQ(oem.size(), std::string(label).size());
    EXPECT_EQ(decode(oem, 866), text_of(label));
  }
}

TEST_F(Greek, CyrillicLettersBecomeQuestionMarks) {
  for (const char* const label : all_labels) {
    EXPECT_EQ(to_oem(label), ascii_or_question_marks(text_of(label)));
  }
}

// The OEM code page, not the ANSI one: Windows-1253 has the guillemet of
// Windows-1251 (0xAB in both), CP737 has not.
TEST_F(Greek, IntoTheOemCodePage) { EXPECT_EQ(to_oem("\xAB lst"), "? lst"); }

TEST_F(Japanese, LabelsReadAsTheirTextInCp932) {
  for (const char* const label : all_labels) {
    const std::string oem = to_oem(label);
    EXPECT_EQ(decode(oem, 932), text_of(label));
    // Each Cyrillic letter takes two bytes.
    const std::string ascii = ascii_or_question_marks(text_of(label));
    const auto letters = static_cast<std::size_t>(std::count(ascii.begin(), ascii.end(), '?'));
    EXPECT_EQ(oem.size(), ascii.size() + letters);
  }
}

TEST(ToCodePage, Utf8TakesNoDefaultCharAndLosesNothing) {
  for (const char* const label : all_labels) {
    EXPECT_EQ(decode(to_code_page(label, CP_UTF8), CP_UTF8), text_of(label));
  }
}

TEST(ToCodePage, NoLookAlikes) {
  // Windows-1251 quotation marks and a dash, which CP437 lacks but could
  // show as look-alikes, around a guillemet that it has.
  EXPECT_EQ(to_code_page("\x93\x96\xAB\x94", 437), "??\xAE?");
  EXPECT_EQ(to_code_page("\xD0\xE0 lst", 1252), "?? lst");
}

TEST(ToCodePage, TextEndsBeforeItsFirstNul) {
  EXPECT_EQ(to_code_page(std::string("lst\0\xD0", 5), CP_UTF8), "lst");
  EXPECT_EQ(to_code_page(std::string(), 866), "");
}

}  // namespace
