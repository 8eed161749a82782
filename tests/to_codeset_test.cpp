// Conversion of Windows-1251 text into named encodings, whatever this
// machine's locale is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

std::string to_codeset(const std::string& text, const char* codeset) {
  return Converter(codeset).convert(text);
}

const Case cases[] = {
    {"CyrillicIntoIbm866", "\xD0\xE0\xE7\xEC\xE5\xF0 lst", "IBM866",
     "\x90\xA0\xA7\xAC\xA5\xE0 lst"},
    {"CyrillicIntoKoi8r", "\xD0\xE0\xE7\xEC\xE5\xF0", "KOI8-R", "\xF2\xC1\xDA\xCD\xC5\xD2"},
    {"AsciiUnchanged", "revlst = 10", "IBM866", "revlst = 10"},
    {"EmptyStaysEmpty", "", "UTF-8", ""},
    {"EndsAtFirstNul", std::string("\xD0\0\xE0", 3), "UTF-8", "\xD0\xA0"},  // Р
    {"UndefinedByteBecomesQuestionMark",
     "A\x98"
     "B",
     "UTF-8", "A?B"},
    {"UnshowableCharacterBecomesQuestionMark", "\xB9 1", "KOI8-R", "? 1"},
    {"EveryUnshowableCharacterIsOneQuestionMark", "\xC6\xC6 lst", "ISO-8859-1", "?? lst"},
    {"CyrillicIntoAsciiKeepsTheAsciiPart", "\xF1\xEF lst", "ANSI_X3.4-1968", "?? lst"},
    {"UnknownCodesetKeepsTheAsciiPart", "\xD0 lst", "NO-SUCH-CODESET", "? lst"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ToCodeset : public testing::TestWithParam<Case> {};

TEST_P(ToCodeset, Converts) {
  const Case& c = GetParam();
  EXPECT_EQ(to_codeset(c.input, c.codeset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToCodeset, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The lines of the transcript that the program is held to, in `codeset`.
std::vector<std::string> transcript_lines(const char* codeset) {
  std::ifstream file(TRANSCRIPT_PATH, std::ios::binary);
  std::ostringstream utf8;
  utf8 << file.rdbuf();
  std::istringstream transcript(iconv_text(utf8.str(), "UTF-8", codeset));
  std::vector<std::string> lines;
  for (std::string line; std::getline(transcript, line);) lines.push_back(line);
  return lines;
}

// The program's own labels, in the encodings of Russian consoles, each as
// it begins its line of the transcript: followed there by a count or the
// letters, and nothing else.
TEST(ToCodeset, LabelsReadAsTheirText) {
  for (const char* codeset : {"UTF-8", "IBM866", "KOI8-R"}) {
    const std::vector<std::string> lines = transcript_lines(codeset);
    ASSERT_FALSE(lines.empty()) << TRANSCRIPT_PATH;
    for (const char* label : all_labels) {
      const std::string converted = to_codeset(label, codeset);
      const bool begins_a_line = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return line.size() > converted.size() &&
               line.compare(0, converted.size(), converted) == 0 &&
               line.find_first_not_of("0123456789ABCDEFGHIJ", converted.size()) ==
                   std::string::npos;
      });
      EXPECT_TRUE(begins_a_line) << iconv_text(converted, codeset, "UTF-8") << " in " << codeset;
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

// Only the locales that the C library builds in are known without a
// look-up; any other name, however it looks, is looked up.
TEST(BuiltinLocale, IsOnlyOneOfTheCLibrarysOwn) {
  const struct {
    const char* locale_name;
    bool builtin;
  } cases[] = {
      {"", true},
      {"C", true},
      {"POSIX", true},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"ru_RU.UTF-8", false},
      {"en_US.utf8", false},
      {"ru_RU.KOI8-R", false},
      {"C.KOI8-R", false},
      {"c.utf8", false},
      {"C.UTF-8@x", false},
      {"UTF-8", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_builtin_locale(c.locale_name), c.builtin) << c.locale_name;
}

// As glibc looks a locale up, in its archive and its folders.
TEST(NormalizedLocaleName, HasTheCodesetInLettersAndDigitsInLowerCase) {
  const struct {
    const char* name;
    const char* normalized;
  } cases[] = {
      {"ru_RU.KOI8-R", "ru_RU.koi8r"},
      {"ru_RU.UTF-8", "ru_RU.utf8"},
      {"ru_RU.utf8", "ru_RU.utf8"},
      {"de_DE.8859-1", "de_DE.iso88591"},
      {"sr_RS.UTF-8@latin", "sr_RS.utf8@latin"},
      {"ru_RU", "ru_RU"},
      {"en_US.ANSI_X3.4-1968", "en_US.ansix341968"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalized_locale_name(c.name), c.normalized) << c.name;
}

// A locale archive of `names`, as far as find_in_archive reads one: the
// header's magic number and string table, the names in it each ended by a
// NUL, the other tables empty.
std::string archive_of(const std::vector<std::string>& names) {
  constexpr std::size_t kHeaderBytes = 14 * sizeof(std::uint32_t);
  std::string strings;
  for (const std::string& name : names) strings += name + '\0';
  std::uint32_t header[14] = {0xde020109};
  header[5] = kHeaderBytes;                                // the strings' offset
  header[6] = static_cast<std::uint32_t>(strings.size());  // and their length
  header[7] = header[6];
  std::string archive(kHeaderBytes, '\0');
  std::memcpy(archive.data(), header, kHeaderBytes);
  return archive + strings + std::string(4096, '\0');  // the locales' data
}

TEST(FindInArchive, ListsItsLocalesAndTellsADamagedArchive) {
  const std::string archive = archive_of({"ru_RU.utf8", "ru_RU.koi8r", "ja_JP.utf8"});
  std::string not_an_archive = archive;
  not_an_archive[0] ^= 0x5A;
  const struct {
    const char* name;
    std::string archive;
    const char* locale;
    InArchive found;
  } cases[] = {
      {"ListedAsGiven", archive, "ru_RU.koi8r", InArchive::kListed},
      {"ListedNormalized", archive, "ru_RU.KOI8-R", InArchive::kListed},
      {"LastListed", archive, "ja_JP.UTF-8", InArchive::kListed},
      {"Absent", archive, "uk_UA.UTF-8", InArchive::kAbsent},
      {"NotAWholeName", archive, "ru_RU", InArchive::kAbsent},
      {"Empty", archive_of({}), "ru_RU.KOI8-R", InArchive::kAbsent},
      {"NotAnArchive", not_an_archive, "ru_RU.KOI8-R", InArchive::kDamaged},
      {"CutInItsHeader", archive.substr(0, 40), "ru_RU.KOI8-R", InArchive::kDamaged},
      {"CutInItsNames", archive.substr(0, 70), "ja_JP.UTF-8", InArchive::kDamaged},
      {"CutInTheLocalesData", archive.substr(0, archive.size() - 100), "ru_RU.KOI8-R",
       InArchive::kListed},
  };
  for (const auto& c : cases) EXPECT_EQ(find_in_archive(c.archive, c.locale), c.found) << c.name;
}

}  // namespace
