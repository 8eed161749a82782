// key_length under libFuzzer. An input is a codeset (its first byte picks
// one of codesets.h) and the bytes a terminal sends, the key's first byte
// first, with a pause after the last. What key.h promises is checked on
// each, and a broken promise aborts with the bytes that broke it:
// - no byte is taken beyond the key, and at most one looked at;
// - the key's bytes alone, with a pause after them, are the same key:
//   nothing of it was left, and nothing after it decided it;
// - a whole character in the codeset, as iconv converts it, is one key,
//   read at once; an ASCII byte other than Esc is a key of its own;
// - an escape sequence and a control string are consumed whole, to their
//   final byte or terminator as ECMA-48 writes them, and the reports that
//   key.h names are reports.

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codesets.h"
#include "key.h"

namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kEsc = 0x1B;

struct Decoded {
  KeyRead read;
  std::size_t asked;  // calls of the byte source
};

Decoded decode(const std::string& bytes, const char* codeset) {
  std::size_t position = 1;
  std::size_t asked = 0;
  const ByteSource next = [&]() -> int {
    ++asked;
    return position < bytes.size() ? static_cast<unsigned char>(bytes[position++]) : -1;
  };
  const KeyRead read = key_length(static_cast<unsigned char>(bytes[0]), next, codeset);
  return {read, asked};
}

[[noreturn]] void broken(const char* promise, const std::string& bytes, const char* codeset,
                         const Decoded& got) {
  std::fprintf(stderr, "key.h promises %s; in %s, for", promise, codeset);
  for (const char c : bytes) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, ", key_length took %zu bytes, %s, having asked for %zu\n", got.read.length,
               got.read.is_report ? "a report" : "a key", got.asked);
  std::abort();
}

// What iconv makes of `bytes`, all of them, with what its decoder holds
// let out at the end.
enum class Conversion { kCharacters, kIncomplete, kInvalid };

Conversion convert(const std::string& bytes, const char* codeset) {
  iconv_t cd = iconv_open("UTF-32BE", codeset);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
  if (cd == reinterpret_cast<iconv_t>(-1)) return Conversion::kInvalid;
  std::string in = bytes;
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char out[256];
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  Conversion result = Conversion::kCharacters;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    result = errno == EINVAL ? Conversion::kIncomplete : Conversion::kInvalid;
  } else if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
             out_left == sizeof out) {
    result = Conversion::kIncomplete;
  } else {
    const unsigned long code =
        (static_cast<unsigned long>(static_cast<unsigned char>(out[0])) << 24) |
        (static_cast<unsigned long>(static_cast<unsigned char>(out[1])) << 16) |
        (static_cast<unsigned long>(static_cast<unsigned char>(out[2])) << 8) |
        static_cast<unsigned char>(out[3]);
    if (code >= 0x80 && code <= 0x9F) result = Conversion::kInvalid;  // a C1 control: maybe a CSI
  }
  iconv_close(cd);
  return result;
}

// The length of the character that `bytes` start with, as iconv converts
// it; 0 where they start with none.
std::size_t character_length(const std::string& bytes, const char* codeset) {
  constexpr std::size_t kLongestCharacter = 8;
  for (std::size_t length = 1; length <= bytes.size() && length <= kLongestCharacter; ++length) {
    switch (convert(bytes.substr(0, length), codeset)) {
      case Conversion::kCharacters:
        return length;
      case Conversion::kInvalid:
        return 0;
      case Conversion::kIncomplete:
        break;
    }
  }
  return 0;
}

bool in_range(unsigned char byte, int low, int high) { return byte >= low && byte <= high; }

// What ECMA-48 and key.h say of bytes that start with Esc: the length of
// the sequence or control string, 0 where they leave it to the decoder
// (mouse reports, pastes, Alt with a key, a broken sequence), and whether
// it is a report where they say.
struct Expected {
  std::size_t length = 0;
  enum { kKey, kReport, kEither } kind = kEither;
};

// ESC [ and what follows, in `b`.
Expected csi_syntax(const std::string& b) {
  const std::size_t n = b.size();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  std::size_t i = 2;
  if (i < n && (at(i) == 'M' || at(i) == '[')) return {};  // X10 mouse, the Linux console's keys
  std::string parameters;
  for (; i < n && in_range(at(i), 0x30, 0x3F); ++i) parameters += b[i];
  const bool number =
      !parameters.empty() && parameters.find_first_not_of("0123456789") == std::string::npos;
  if (number && i < n && at(i) == '$') return {i + 1, Expected::kKey};  // rxvt's ESC [ n $
  while (i < n && in_range(at(i), 0x20, 0x2F)) ++i;
  if (i == n || !in_range(at(i), 0x40, 0x7E)) return {};
  if (parameters == "200" && at(i) == '~') return {};  // a paste, to ESC [ 201 ~
  const bool marked = !parameters.empty() && in_range(at(2), 0x3C, 0x3F);
  const bool focus = i == 2 && (at(i) == 'I' || at(i) == 'O');
  return {i + 1, marked || focus ? Expected::kReport : Expected::kEither};
}

// A control string's introducer and what follows, in `b`.
Expected control_string_syntax(const std::string& b) {
  const std::size_t n = b.size();
  if (n == 2) return {2, Expected::kKey};  // Alt with that key
  for (std::size_t i = 2; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(b[i]);
    if (byte == 0x9C) return {};  // ST in some codesets, a letter in others
    if (byte == kBel) return {i + 1, Expected::kReport};
    if (byte == kEsc && i + 1 < n && b[i + 1] == '\\') return {i + 2, Expected::kReport};
  }
  return {n, Expected::kReport};  // cut short by the pause: still no key
}

Expected after_esc(const std::string& b) {
  if (b.size() == 1) return {1, Expected::kKey};  // a lone Esc
  switch (b[1]) {
    case '[':
      return csi_syntax(b);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return control_string_syntax(b);
    default:
      return {};
  }
}

void check_escape(const std::string& bytes, const char* codeset, const Decoded& got) {
  const Expected expected = after_esc(bytes);
  if (expected.length != 0 && got.read.length != expected.length) {
    broken("a sequence consumed whole and no more", bytes, codeset, got);
  }
  if ((expected.kind == Expected::kReport && !got.read.is_report) ||
      (expected.kind == Expected::kKey && got.read.is_report)) {
    broken(got.read.is_report ? "a key is not a report" : "a report is no key", bytes, codeset,
           got);
  }
}

void check_character(const std::string& bytes, const char* codeset, const Decoded& got) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) {
    if (got.read.length != 1 || got.asked != 0 || got.read.is_report) {
      broken("an ASCII byte a key of its own", bytes, codeset, got);
    }
    return;
  }
  const std::size_t character = character_length(bytes, codeset);
  if (character != 0 && (got.read.length != character || got.asked != character - 1)) {
    broken("a whole character one key, read at once", bytes, codeset, got);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* codeset = kFuzzCodesets[data[0] % kFuzzCodesetCount];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Decoded got = decode(bytes, codeset);
  const std::size_t length = got.read.length;

  if (length < 1 || length > bytes.size()) broken("a length within what came", bytes, codeset, got);
  if (got.asked > length) broken("at most one byte looked at past the key", bytes, codeset, got);
  const Decoded alone = decode(bytes.substr(0, length), codeset);
  if (alone.read.length != length || alone.read.is_report != got.read.is_report) {
    broken("the same key from its bytes alone", bytes, codeset, got);
  }

  if (static_cast<unsigned char>(bytes[0]) == kEsc) {
    check_escape(bytes, codeset, got);
  } else {
    check_character(bytes, codeset, got);
  }
  return 0;
}
