// Conversion of Windows-1251 text into named encodings, whatever this
// machine's locale is.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "codeset.h"
#include "iconv_text.h"
#include "labels.h"

namespace {

struct Case {
  const char* name;
  std::string input;  // Windows-1251
  const char* codeset;
  std::string expected;
};

std::string repeat(const std::string& text, int times) {
  std::string result;
  while (times-- > 0) result += text;
  return result;
}

const Case cases[] = {
    {"CyrillicIntoIbm866", "\xD0\xE0\xE7\xEC\xE5\xF0 lst", "IBM866",
     "\x90\xA0\xA7\xAC\xA5\xE0 lst"},
    {"CyrillicIntoKoi8r", "\xD0\xE0\xE7\xEC\xE5\xF0", "KOI8-R", "\xF2\xC1\xDA\xCD\xC5\xD2"},
    {"AsciiUnchanged", "revlst = 10", "IBM866", "revlst = 10"},
    {"EmptyStaysEmpty", "", "UTF-8", ""},
    {"EndsAtFirstNul", std::string("\xD0\0\xE0", 3), "UTF-8", u8"Р"},
    {"UndefinedByteBecomesQuestionMark",
     "A\x98"
     "B",
     "UTF-8", "A?B"},
    {"UnshowableCharacterBecomesQuestionMark", "\xB9 1", "KOI8-R", "? 1"},
    {"EveryUnshowableCharacterIsOneQuestionMark", "\xC6\xC6 lst", "ISO-8859-1", "?? lst"},
    {"CyrillicIntoAsciiKeepsTheAsciiPart", "\xF1\xEF lst", "ANSI_X3.4-1968", "?? lst"},
    {"UnknownCodesetKeepsTheAsciiPart", "\xD0 lst", "NO-SUCH-CODESET", "? lst"},
    {"StatefulTargetEndsInInitialState", "\xD0", "UTF-7", "+BCA-"},
    {"QuestionMarkInStatefulTargetIsOutsideAShiftedRun", "\xD0\x98\xD0", "UTF-7", "+BCA-?+BCA-"},
    // Longer texts than a label, which the conversion takes in pieces.
    {"CharacterAcrossPieces", std::string(255, 'a') + "\xD0", "UTF-8",
     std::string(255, 'a') + u8"Р"},
    {"UndefinedByteAfterAFullPiece", std::string(256, 'a') + "\x98", "UTF-8",
     std::string(256, 'a') + "?"},
    {"ShiftBackAfterManyPieces", std::string(300, '\xD0'), "UTF-7",
     "+" + repeat("BCAEIAQg", 100) + "-"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ToCodeset : public testing::TestWithParam<Case> {};

TEST_P(ToCodeset, Converts) {
  const Case& c = GetParam();
  EXPECT_EQ(to_codeset(c.input, c.codeset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToCodeset, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The program's own labels, each read as the Russian text it stands for in
// the encodings of Russian consoles.
TEST(ToCodeset, LabelsReadAsTheirText) {
  const struct {
    const char* windows_1251;
    const char* text;  // UTF-8
  } labels[] = {
      {lst_size_label, u8"Размер списка lst = "},
      {lst_contents_label, u8"Содержимое lst: "},
      {revlst_size_label, u8"Размер списка revlst = "},
      {revlst_contents_label, u8"Реверсированное содержимое списка: "},
  };
  for (const auto& label : labels) {
    for (const char* codeset : {"UTF-8", "IBM866", "KOI8-R"}) {
      EXPECT_EQ(to_codeset(label.windows_1251, codeset), iconv_text(label.text, "UTF-8", codeset))
          << label.text << " in " << codeset;
    }
  }
}

TEST(ToCodesetUtf8, EveryByteComesBackAsItsCharacter) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = to_codeset(all, "UTF-8");

  std::string expected = all;
  expected[0x98 - 1] = '?';  // the one byte Windows-1251 leaves undefined
  EXPECT_EQ(iconv_text(utf8, "UTF-8", "CP1251"), expected);
  EXPECT_LE(utf8.size(), 3 * all.size());
}

// Only the locales whose codeset the C library defines itself are known
// without a look-up; any other name, however it looks, is looked up.
TEST(DefinedCodeset, IsKnownOnlyForTheCLibrarysOwnLocales) {
  const struct {
    const char* locale_name;
    const char* codeset;  // or nullptr
  } cases[] = {
      {"", "UTF-8"},           {"C", "UTF-8"},
      {"POSIX", "UTF-8"},      {"C.UTF-8", "UTF-8"},
      {"C.utf8", "UTF-8"},     {"ru_RU.UTF-8", nullptr},
      {"en_US.utf8", nullptr}, {"ru_RU.KOI8-R", nullptr},
      {"C.KOI8-R", nullptr},   {"c.utf8", nullptr},
      {"C.UTF-8@x", nullptr},  {"UTF-8", nullptr},
  };
  for (const auto& c : cases) {
    const char* codeset = defined_codeset(c.locale_name);
    if (c.codeset == nullptr) {
      EXPECT_EQ(codeset, nullptr) << c.locale_name;
    } else {
      EXPECT_STREQ(codeset, c.codeset) << c.locale_name;
    }
  }
}

}  // namespace
