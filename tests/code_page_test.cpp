// The Windows build's choice of conversion, for the systems it meets: a table
// that runs on any platform.

#include "code_page.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the inputs of choose_conversion, in the order the call passes them, and
// the result it must give; `name` only labels a failure.
struct System {
  const char* name;
  bool console;
  unsigned ansi_code_page;
  unsigned oem_code_page;
  Conversion expected;
};

// In the console rows the code pages make no difference. Redirected, 1251 with OEM 866 or 855
// gives kCharToOemA, but 1251 with OEM 65001 gives kWindows1251ToOem, as does each row with
// another ANSI code page.
constexpr System systems[] = {
    {"Russian console", true, 1251, 866, Conversion::kUnicodeConsole},
    {"Western console", true, 1252, 437, Conversion::kUnicodeConsole},
    {"UTF-8 console", true, 65001, 65001, Conversion::kUnicodeConsole},
    {"Russian, redirected", false, 1251, 866, Conversion::kCharToOemA},
    {"Serbian Cyrillic, redirected", false, 1251, 855, Conversion::kCharToOemA},
    {"Russian with a UTF-8 OEM code page, redirected", false, 1251, 65001,
     Conversion::kWindows1251ToOem},
    {"Western, redirected", false, 1252, 437, Conversion::kWindows1251ToOem},
    {"Greek, redirected", false, 1253, 737, Conversion::kWindows1251ToOem},
    {"Japanese, redirected", false, 932, 932, Conversion::kWindows1251ToOem},
    {"UTF-8 for worldwide language support, redirected", false, 65001, 65001,
     Conversion::kWindows1251ToOem},
};

TEST(ChooseConversion, EverySystem) {
  for (const System& system : systems) {
    EXPECT_EQ(choose_conversion(system.console, system.ansi_code_page, system.oem_code_page),
              system.expected)
        << system.name;
  }
}

// 57002 and 57011 are refused here, while the next test has 57001 and 57012 accepted, so a range
// check that is off by one at either end fails.
TEST(TakesDefaultChar, CodePagesThatRefuseIt) {
  for (const unsigned code_page : {42U, 50220U, 50221U, 50222U, 50225U, 50227U, 50229U, 52936U,
                                   54936U, 57002U, 57006U, 57011U, 65000U, 65001U}) {
    EXPECT_FALSE(takes_default_char(code_page)) << code_page;
  }
}

// 50000 and 65002 also sit close to refused numbers, and fail a check that refuses too wide a
// range.
TEST(TakesDefaultChar, OemAndAnsiCodePages) {
  for (const unsigned code_page : {437U, 737U, 850U, 852U, 855U, 866U, 932U, 936U, 949U, 950U,
                                   1251U, 1252U, 1253U, 20866U, 50000U, 57001U, 57012U, 65002U}) {
    EXPECT_TRUE(takes_default_char(code_page)) << code_page;
  }
}

}  // namespace
