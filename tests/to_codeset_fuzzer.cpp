// libFuzzer target for the text conversion: any bytes at all, into the
// console's encoding (UTF-8 under LC_ALL=C.UTF-8) and into named ones.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "codeset.h"
#include "console.h"
#include "iconv_text.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool is_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string up_to_nul = text.substr(0, text.find('\0'));

  const std::string console = to_oem(text);
  require(console.size() <= 3 * up_to_nul.size());
  if (is_ascii(up_to_nul)) require(console == up_to_nul);

  // Single-byte targets give one byte, the character or '?', for each byte.
  for (const char* codeset : {"KOI8-R", "IBM866"}) {
    const std::string converted = to_codeset(text, codeset);
    require(converted.size() == up_to_nul.size());
    if (is_ascii(up_to_nul)) require(converted == up_to_nul);
  }
  // A stateful target: the output is valid UTF-7, in which every '?' is a
  // '?', so it reads back as the same text as the UTF-8 conversion.
  const std::string utf7 = to_codeset(text, "UTF-7");
  try {
    require(iconv_text(utf7, "UTF-7", "UTF-8") == to_codeset(text, "UTF-8"));
  } catch (const std::exception&) {
    require(false);  // iconv cannot read it back
  }
  return 0;
}
