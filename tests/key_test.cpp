// Where one key ends, from the bytes a terminal sends, in the codesets of
// the locales revlist runs in.

#include "key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace {

struct Case {
  const char* codeset;
  std::string sent;   // the key, and in some cases the start of the next one
  std::size_t takes;  // bytes of `sent` that are the key
};

const Case kCases[] = {
    // Characters.
    {"UTF-8", "x", 1},
    {"UTF-8", "xy", 1},
    {"UTF-8", "\r", 1},
    {"UTF-8", "\x03", 1},
    {"UTF-8", "\xD0\x96y", 2},          // Ж
    {"UTF-8", "\xE2\x82\xAC", 3},       // €
    {"UTF-8", "\xF0\x9F\x98\x80y", 4},  // 😀
    {"UTF-8", "\xD0", 1},               // cut short
    {"UTF-8", "\xD0y", 1},              // not followed by its continuation
    {"UTF-8", "\xE2\x82y", 2},          // broken after two bytes
    {"UTF-8", "\x80y", 1},              // a stray continuation byte
    {"UTF-8",
     "\x9B"
     "A",
     1},                         // no 8-bit CSI in UTF-8
    {"EUC-JP", "\xA4\xA2y", 2},  // other multibyte codesets too
    {"NO-SUCH-CODESET", "\xD0\x96", 1},
    {"KOI8-R", "\xC1y", 1},     // а: a letter on its own
    {"KOI8-R", "\xD7\x96", 1},  // two keys, though a character in UTF-8
    {"KOI8-R",
     "\x9B"
     "A",
     1},  // a letter in KOI8-R, not CSI
    {"ISO-8859-1", "\xE9\xA9\xA9", 1},
    // Esc and the sequences that start with it.
    {"UTF-8", "\x1B", 1},
    {"UTF-8", "\x1B\x1B", 2},
    {"UTF-8", "\x1B[Aq", 3},
    {"UTF-8", "\x1B[1;5C", 6},
    {"UTF-8", "\x1B[15~q", 5},
    {"UTF-8", "\x1B[15;2~", 7},
    {"UTF-8", "\x1B[1\x03", 3},  // a control byte ends a broken sequence
    {"UTF-8", "\x1B[", 2},
    {"UTF-8", "\x1B[[A", 4},  // Linux console F1
    {"UTF-8", "\x1B[[Eq", 4},
    {"UTF-8", "\x1BOPq", 3},
    {"UTF-8", "\x1BO2P", 4},
    {"UTF-8", "\x1B\x1B[A", 4},  // Alt with an arrow
    {"UTF-8", "\x1B\x1BOP", 4},
    {"UTF-8",
     "\x1B\x1B"
     "x",
     2},
    {"UTF-8", "\x1Bxy", 2},        // Alt with a letter
    {"UTF-8", "\x1B\xD0\x96", 3},  // Alt with Ж
    {"UTF-8", "\x1B[M !!q", 6},    // X10 mouse report
    {"UTF-8", "\x1B[M \xFF\xC0", 6},
    {"UTF-8", "\x1B[<0;12;5Mq", 10},  // SGR mouse report
    {"UTF-8", "\x1B[<0;12;5m", 10},
    {"UTF-8", "\x1B[200~xtouch FILE\r\x1B[201~y", 24},  // bracketed paste
    {"UTF-8", "\x1B[200~x\x1B[A\x1B[201", 15},          // cut short
    {"KOI8-R", "\x1B\xC1y", 2},
    {"KOI8-R", "\x1B[Aq", 3},
    {"KOI8-R", "\x1BO2P", 4},
    {"KOI8-R", "\x1B[200~\xC1\x1B[201~", 13},
    {"ISO-8859-1", "\x1B\xE9y", 2},
    {"ISO-8859-1", "\x1B[[A", 4},
    {"ISO-8859-1",
     "\x9B"
     "Aq",
     2},  // 8-bit CSI
    {"ISO-8859-1",
     "\x9B"
     "15~",
     4},
    {"ISO-8859-1", "\x9B<0;1;2M", 8},
    {"ISO-8859-1", "\x8FPq", 2},  // 8-bit SS3
    {"ISO-8859-1",
     "\x8F"
     "2P",
     3},
};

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

void PrintTo(const Case& c, std::ostream* os) { *os << c.codeset << " " << printable(c.sent); }

class KeyLength : public testing::TestWithParam<Case> {};

TEST_P(KeyLength, TakesTheWholeKeyAndNoMore) {
  const Case& c = GetParam();
  std::size_t position = 1;
  std::size_t calls = 0;
  const ByteSource next = [&]() -> int {
    ++calls;
    if (position >= c.sent.size()) return -1;  // nothing more within the pause
    return static_cast<unsigned char>(c.sent[position++]);
  };
  EXPECT_EQ(key_length(static_cast<unsigned char>(c.sent[0]), next, c.codeset), c.takes);
  // Asking past the key costs a pause or a byte of the next key: at most
  // once, and only when the key could have gone on.
  EXPECT_LE(calls, c.takes);
}

// Named by codeset and bytes, as in KOI8R_1B5B41.
std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.codeset; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  }
  name += '_';
  for (const char c : info.param.sent) name += hex(c);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyLength, testing::ValuesIn(kCases), case_name);

}  // namespace
