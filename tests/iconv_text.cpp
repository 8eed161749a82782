/*
 * Converts a string in one iconv call, into a buffer sized beforehand, and throws where opening or
 * converting fails.
 */
#include "iconv_text.h"

#include <iconv.h>

#include <cstddef>
#include <stdexcept>
#include <string>

std::string iconv_text(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open says it failed with (iconv_t)-1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string in = text;
  // Three bytes of input get 16 of room; with too little, iconv would fail.
  std::string out((4 * in.size()) + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Closed before the result is checked, so the throw below leaks no descriptor.
  iconv_close(cd);
  if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
  out.resize(out.size() - out_left);
  return out;
}
