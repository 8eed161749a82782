// Decoding one key press. The codeset's own converter (iconv) says where a
// character ends, so that every codeset the C library knows is read right,
// with no tables of our own.

#include "key.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace {

constexpr int kEsc = 0x1B;
constexpr int kCsi8 = 0x9B;  // the 8-bit forms of ESC [ and ESC O
constexpr int kSs38 = 0x8F;

// The characters of one codeset, one at a time.
class Characters {
 public:
  explicit Characters(const std::string& codeset) : cd_(iconv_open("UTF-32BE", codeset.c_str())) {}
  ~Characters() {
    if (is_open()) iconv_close(cd_);
  }
  Characters(const Characters&) = delete;
  Characters& operator=(const Characters&) = delete;

  enum class Kind { kWhole, kUnfinished, kInvalid };

  // Whether `bytes` are one whole character, the start of one, or neither;
  // a whole one's code point goes to `code`.
  Kind classify(const std::string& bytes, unsigned long& code) {
    if (!is_open()) return Kind::kWhole;  // unknown to iconv: a byte is a key
    std::string in = bytes;
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    unsigned char out[16];
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return errno == EINVAL ? Kind::kUnfinished : Kind::kInvalid;
    }
    if (sizeof out - out_left < 4) return Kind::kUnfinished;  // a shift with no character yet
    code = (static_cast<unsigned long>(out[0]) << 24) | (static_cast<unsigned long>(out[1]) << 16) |
           (static_cast<unsigned long>(out[2]) << 8) | out[3];
    return Kind::kWhole;
  }

  // Whether the codeset's byte `byte` is, on its own, the C1 control of the
  // same number, as in the ISO 8859 codesets; in UTF-8, KOI8-R or CP1251 it
  // is part of a character or a letter of its own.
  bool is_c1_control(int byte) {
    unsigned long code = 0;
    return classify(std::string(1, static_cast<char>(byte)), code) == Kind::kWhole &&
           code == static_cast<unsigned long>(byte) && is_open();
  }

 private:
  [[nodiscard]] bool is_open() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    return cd_ != reinterpret_cast<iconv_t>(-1);
  }

  iconv_t cd_;
};

// One key as it is read: its bytes so far, and the byte read past its end,
// if any.
class Reader {
 public:
  explicit Reader(const ByteSource& next) : next_(next) {}

  // The next byte, not yet taken; -1 if none came.
  int peek() {
    if (!peeked_) {
      ahead_ = next_();
      peeked_ = true;
    }
    return ahead_;
  }

  void take() {
    peeked_ = false;
    ++taken_;
  }

  // Takes the next byte if `wanted` says it belongs to the key.
  template <typename Predicate>
  bool take_if(Predicate wanted) {
    const int byte = peek();
    if (byte < 0 || !wanted(byte)) return false;
    take();
    return true;
  }

  [[nodiscard]] std::size_t taken() const { return taken_; }

 private:
  const ByteSource& next_;
  std::size_t taken_ = 1;  // the first byte
  int ahead_ = -1;
  bool peeked_ = false;
};

bool in_range(int byte, int low, int high) { return byte >= low && byte <= high; }

// The rest of a character whose first byte is `first`.
void read_character(int first, Reader& reader, Characters& characters) {
  if (first < 0x80) return;  // every codeset a terminal uses keeps ASCII as it is
  std::string bytes(1, static_cast<char>(first));
  unsigned long code = 0;
  constexpr std::size_t kLongestCharacter = 8;  // beyond any codeset's
  while (bytes.size() < kLongestCharacter &&
         characters.classify(bytes, code) == Characters::Kind::kUnfinished) {
    const int byte = reader.peek();
    if (byte < 0) return;  // cut short: what came is the key
    bytes += static_cast<char>(byte);
    if (characters.classify(bytes, code) == Characters::Kind::kInvalid) return;
    reader.take();
  }
}

// The rest of a bracketed paste, up to and including its closing ESC [ 201 ~.
void read_paste(Reader& reader) {
  static const std::string kPasteEnd = "\x1B[201~";
  std::string tail;
  while (tail != kPasteEnd) {
    const int byte = reader.peek();
    if (byte < 0) return;
    reader.take();
    tail += static_cast<char>(byte);
    if (tail.size() > kPasteEnd.size()) tail.erase(0, 1);
  }
}

// What follows ESC [ or its 8-bit form.
void read_csi(Reader& reader) {
  const int byte = reader.peek();
  if (byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    reader.take();
    reader.take_if([](int b) { return in_range(b, 0x20, 0x7E); });
    return;
  }
  if (byte == 'M') {  // an X10 mouse report: button, column and row bytes
    reader.take();
    for (int i = 0; i < 3 && reader.take_if([](int b) { return b >= 0x20; }); ++i) {
    }
    return;
  }
  std::string parameters;
  for (int b; (b = reader.peek()) >= 0 && in_range(b, 0x30, 0x3F); reader.take()) {
    parameters += static_cast<char>(b);  // digits, ';' and '<' (SGR mouse) and the like
  }
  while (reader.take_if([](int b) { return in_range(b, 0x20, 0x2F); })) {
  }
  const int final_byte = reader.peek();
  if (final_byte < 0 || !in_range(final_byte, 0x40, 0x7E)) return;
  reader.take();
  if (parameters == "200" && final_byte == '~') read_paste(reader);
}

// What follows ESC O or its 8-bit form: F1 to F4 and the keypad, with the
// modifier as a parameter on some terminals (ESC O 2 P).
void read_ss3(Reader& reader) {
  while (reader.take_if([](int b) { return in_range(b, 0x30, 0x3F); })) {
  }
  reader.take_if([](int b) { return in_range(b, 0x40, 0x7E); });
}

// What follows an ESC: nothing (a lone Esc), a sequence, or the key that
// Alt was held down for.
void read_after_esc(Reader& reader, Characters& characters) {
  int byte = reader.peek();
  if (byte < 0) return;
  reader.take();
  if (byte == kEsc) {  // Alt with a key that is itself a sequence
    const int introducer = reader.peek();
    if (introducer != '[' && introducer != 'O') return;
    reader.take();
    byte = introducer;
  }
  if (byte == '[') {
    read_csi(reader);
  } else if (byte == 'O') {
    read_ss3(reader);
  } else {
    read_character(byte, reader, characters);
  }
}

}  // namespace

std::size_t key_length(unsigned char first, const ByteSource& next, const std::string& codeset) {
  Reader reader(next);
  Characters characters(codeset);
  if (first == kEsc) {
    read_after_esc(reader, characters);
  } else if ((first == kCsi8 || first == kSs38) && characters.is_c1_control(first)) {
    if (first == kCsi8) {
      read_csi(reader);
    } else {
      read_ss3(reader);
    }
  } else {
    read_character(first, reader, characters);
  }
  return reader.taken();
}
