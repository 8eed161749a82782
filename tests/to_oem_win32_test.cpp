// to_oem on Windows systems with their own code pages, its output
// redirected as a test's is, and the conversion into a given code page. The
// expected text is the labels' own text, read back through the system.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "code_page.h"
#include "console.h"
#include "labels.h"

namespace {

struct Label {
  const char* windows_1251;
  const wchar_t* text;
};

const Label labels[] = {
    {lst_size_label, L"Размер списка lst = "},
    {lst_contents_label, L"Содержимое lst: "},
    {revlst_size_label, L"Размер списка revlst = "},
    {revlst_contents_label, L"Реверсированное содержимое списка: "},
};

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

// Skips each test where the system's code pages are not its own, or fails
// it in CI; a skip in SetUp, unlike one in a helper, keeps the test body
// from running. Wine takes the code pages from the locale it runs in, and
// falls back to 1252 and 437 where that locale is not installed.
template <unsigned Ansi, unsigned Oem>
class OnSystem : public testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() == Ansi && GetOEMCP() == Oem) return;
    const std::string reason = "the code pages are " + std::to_string(GetACP()) + " and " +
                               std::to_string(GetOEMCP()) + ", not " + std::to_string(Ansi) +
                               " and " + std::to_string(Oem) + " (is the locale installed?)";
    // In CI, where everything must run, a test that cannot run fails.
    const char* const ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << reason << "; CI must run this test";
    GTEST_SKIP() << reason;
  }
};

using Russian = OnSystem<1251, 866>;
using Greek = OnSystem<1253, 737>;
using Japanese = OnSystem<932, 932>;

TEST_F(Russian, WorkedExample) {
  EXPECT_EQ(
      to_oem("\xD0\xE0\xE7\xEC\xE5\xF0\x20\xF1\xEF\xE8\xF1\xEA\xE0\x20\x6C\x73\x74\x20\x3D\x20"),
      "\x90\xA0\xA7\xAC\xA5\xE0\x20\xE1\xAF\xA8\xE1\xAA\xA0\x20\x6C\x73\x74\x20\x3D\x20");
}

TEST_F(Russian, EveryByteGivesOneByte) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const std::string oem = to_oem(all);
  EXPECT_EQ(oem.size(), all.size());
  EXPECT_EQ(oem.substr(0, 0x7F), all.substr(0, 0x7F));
}

TEST_F(Russian, LabelsReadAsTheirTextInCp866) {
  for (const Label& label : labels) {
    const std::string oem = to_oem(label.windows_1251);
    EXPECT_EQ(oem.size(), std::wcslen(label.text));
    EXPECT_EQ(decode(oem, 866), label.text);
  }
}

TEST_F(Greek, CyrillicLettersBecomeQuestionMarks) {
  for (const Label& label : labels) {
    EXPECT_EQ(to_oem(label.windows_1251), ascii_or_question_marks(label.text));
  }
}

TEST_F(Japanese, LabelsReadAsTheirTextInCp932) {
  for (const Label& label : labels) {
    const std::string oem = to_oem(label.windows_1251);
    EXPECT_EQ(decode(oem, 932), label.text);
    // Each Cyrillic letter takes two bytes.
    const std::string ascii = ascii_or_question_marks(label.text);
    const auto letters = static_cast<std::size_t>(std::count(ascii.begin(), ascii.end(), '?'));
    EXPECT_EQ(oem.size(), ascii.size() + letters);
  }
}

TEST(ToCodePage, Utf8TakesNoDefaultCharAndLosesNothing) {
  for (const Label& label : labels) {
    EXPECT_EQ(decode(to_code_page(label.windows_1251, CP_UTF8), CP_UTF8), label.text);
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
