// Where one key ends, from the bytes a terminal sends, in the codesets of
// the locales revlist runs in.

#include "key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

#include "key_cases.h"

namespace {

// A byte as two hexadecimal digits.
std::string hex(char c) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte >= 0x21 && byte < 0x7F ? std::string(1, c) : "\\x" + hex(c);
  }
  return text;
}

}  // namespace

// Where GoogleTest looks for it: beside KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.codeset << " " << printable(c.sent); }

namespace {

class KeyLength : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyLength, TakesTheWholeKeyAndNoMore) {
  const KeyCase& c = GetParam();
  std::size_t position = 1;
  std::size_t calls = 0;
  const ByteSource next = [&]() -> int {
    ++calls;
    if (position >= c.sent.size()) return -1;  // nothing more within the pause
    return static_cast<unsigned char>(c.sent[position++]);
  };
  const KeyRead read = key_length(static_cast<unsigned char>(c.sent[0]), next, c.codeset);
  EXPECT_EQ(read.length, c.takes);
  EXPECT_EQ(read.is_report, c.report)
      << (c.report ? "a report read as a key" : "a key read as a report");
  // Asking past the key costs a pause or a byte of the next key: at most
  // once, and only when the key could have gone on.
  EXPECT_LE(calls, c.takes);
}

// Named by codeset and bytes, as in KOI8R_1B5B41.
std::string case_name(const testing::TestParamInfo<KeyCase>& info) {
  std::string name;
  for (const char* c = info.param.codeset; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  }
  name += '_';
  for (const char c : info.param.sent) name += hex(c);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyLength, testing::ValuesIn(kKeyCases), case_name);

}  // namespace
