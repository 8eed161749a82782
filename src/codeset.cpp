// Text conversion with iconv, and the codeset of the user's locale.

#include "codeset.h"

#include <langinfo.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>  // nl_langinfo_l on macOS
#endif

#include <cerrno>
#include <clocale>
#include <string>

namespace {

// Without a converter, the most that can be shown is the ASCII part.
std::string ascii_only(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return text;
}

}  // namespace

Converter::Converter(const char* codeset) : cd_(iconv_open(codeset, "CP1251")) {}

Converter::~Converter() {
  if (is_open()) iconv_close(cd_);
}

bool Converter::is_open() const {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
  return cd_ != reinterpret_cast<iconv_t>(-1);
}

std::string Converter::convert(const std::string& text) {
  std::string input = text.substr(0, text.find('\0'));  // up to its first NUL
  if (!is_open()) return ascii_only(input);

  std::string result;
  char* in = input.data();
  std::size_t in_left = input.size();
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  for (;;) {
    char chunk[64];
    char* out = chunk;
    std::size_t out_left = sizeof chunk;
    const bool at_end = in_left == 0;
    // At the end, a call without input writes whatever a stateful target
    // still owes to return to its initial shift state.
    const std::size_t converted = at_end ? iconv(cd_, nullptr, nullptr, &out, &out_left)
                                         : iconv(cd_, &in, &in_left, &out, &out_left);
    result.append(chunk, static_cast<std::size_t>(out - chunk));
    if (converted != static_cast<std::size_t>(-1)) {
      if (at_end) return result;
    } else if (errno != E2BIG) {
      if (at_end) return result;
      // A byte that Windows-1251 leaves undefined, or a character the
      // target cannot show: one '?' stands for it, and the rest goes on.
      // A stateful target returns to its initial state first, so that the
      // '?' is a '?' there and not part of a shifted run.
      char shift[16];
      char* shift_out = shift;
      std::size_t shift_left = sizeof shift;
      iconv(cd_, nullptr, nullptr, &shift_out, &shift_left);
      result.append(shift, static_cast<std::size_t>(shift_out - shift));
      result += '?';
      ++in;
      --in_left;
    }
  }
}

std::string locale_codeset() {
  // Found without touching the process's own locale, which keeps the
  // numbers as they are.
  std::string codeset;
  if (locale_t named = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    codeset = nl_langinfo_l(CODESET, named);
    freelocale(named);
  }
  // The C locale, or one that is not installed, says nothing about the
  // terminal; the terminals of today expect UTF-8.
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "US-ASCII") {
    codeset = "UTF-8";
  }
  return codeset;
}

std::string to_codeset(const std::string& text, const char* codeset) {
  return Converter(codeset).convert(text);
}
