// The Windows build's choice of conversion, for the systems it meets: a table
// that runs on any platform.

#include "code_page.h"

#include <gtest/gtest.h>

namespace {

struct System {
  // Streamed into the failure message, since the loop's assertion alone would not tell which row
  // failed.
  const char* name;
  // False in the rows named as redirected.
  bool console;
  unsigned ansi_code_page;
  unsigned oem_code_page;
  Conversion expected;
};

// With a console the code pages make no difference. Redirected, only ANSI 1251 with an OEM page
// other than 65001 expects kAnsiToOem: 1251 with 866 does, while 1251 with 65001 and 1252 with 437
// both expect kWindows1251ToOem.
constexpr System systems[] = {
    {"Russian console", true, 1251, 866, Conversion::kUnicodeConsole},
    {"Western console", true, 1252, 437, Conversion::kUnicodeConsole},
    {"UTF-8 console", true, 65001, 65001, Conversion::kUnicodeConsole},
    {"Russian, redirected", false, 1251, 866, Conversion::kAnsiToOem},
    {"Serbian Cyrillic, redirected", false, 1251, 855, Conversion::kAnsiToOem},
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
    // EXPECT rather than ASSERT, so one wrong row does not keep the later ones from being checked.
    EXPECT_EQ(choose_conversion(system.console, system.ansi_code_page, system.oem_code_page),
              system.expected)
        << system.name;
  }
}

}  // namespace
