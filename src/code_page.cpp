// The choice of conversion for the Windows build.

#include "code_page.h"

namespace {

constexpr unsigned kUtf8 = 65001;

}  // namespace

Conversion choose_conversion(bool console, unsigned ansi_code_page, unsigned oem_code_page) {
  if (console) return Conversion::kUnicodeConsole;
  if (ansi_code_page == kWindows1251 && oem_code_page != kUtf8) return Conversion::kAnsiToOem;
  return Conversion::kWindows1251ToOem;
}
