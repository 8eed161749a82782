// The choice of conversion for the Windows build. Pure, so that a table test
// drives it on any system.

#include "code_page.h"

namespace {

constexpr unsigned kUtf8 = 65001;

}  // namespace

Conversion choose_conversion(bool console, unsigned ansi_code_page, unsigned oem_code_page) {
  if (console) return Conversion::kUnicodeConsole;
  if (ansi_code_page == kWindows1251 && oem_code_page != kUtf8) return Conversion::kCharToOemA;
  return Conversion::kWindows1251ToOem;
}

bool takes_default_char(unsigned code_page) {
  switch (code_page) {
    case 42:     // Symbol
    case 50220:  // ISO-2022-JP and its variants
    case 50221:
    case 50222:
    case 50225:  // ISO-2022-KR
    case 50227:  // ISO-2022 Simplified Chinese
    case 50229:  // ISO-2022 Traditional Chinese
    case 52936:  // HZ-GB2312
    case 54936:  // GB18030
    case 65000:  // UTF-7
    case kUtf8:
      return false;
    default:
      return code_page < 57002 || code_page > 57011;  // ISCII
  }
}
