// Decoding one key press. The codeset's own converter (iconv) says where a
// character ends, so that every codeset the C library knows is read right,
// with no tables of our own.

#include "key.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace {

constexpr int kBel = 0x07;
constexpr int kEsc = 0x1B;
// The 8-bit forms of ESC [ and ESC O, of the control strings' introducers
// ESC P, ESC X, ESC ], ESC ^ and ESC _, and of their terminator ESC \.
constexpr int kCsi8 = 0x9B;
constexpr int kSs38 = 0x8F;
constexpr int kDcs8 = 0x90;
constexpr int kSos8 = 0x98;
constexpr int kSt8 = 0x9C;
constexpr int kOsc8 = 0x9D;
constexpr int kApc8 = 0x9F;

// Where the characters of one codeset end, as its converter says.
class CharacterDecoder {
 public:
  explicit CharacterDecoder(const std::string& codeset)
      : cd_(iconv_open("UTF-32BE", codeset.c_str())) {}
  ~CharacterDecoder() {
    if (is_open()) iconv_close(cd_);
  }
  CharacterDecoder(const CharacterDecoder&) = delete;
  CharacterDecoder& operator=(const CharacterDecoder&) = delete;

  enum class Kind { kWhole, kUnfinished, kInvalid };

  // Whether `bytes` are one whole character, the start of one, or neither;
  // a whole one's code point goes to `code`.
  Kind classify(const std::string& bytes, unsigned long& code) {
    if (!is_open()) return Kind::kWhole;  // unknown to iconv: a byte is a key
    std::string in = bytes;
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    unsigned char out[64];  // the most code points that one byte of any codeset gives
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return errno == EINVAL ? Kind::kUnfinished : Kind::kInvalid;
    }
    // Some decoders (CP1255, CP1258, TCVN, TSCII) hold a letter back until
    // the next byte shows whether a combining mark follows. A key is whole
    // as it comes: what they hold is let out.
    iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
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

// A key's bytes as they are read, with one byte of look-ahead: those taken
// so far, and the one looked at past them, if any.
class ByteLookahead {
 public:
  explicit ByteLookahead(const ByteSource& next) : next_(next) {}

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
void read_character(int first, ByteLookahead& reader, CharacterDecoder& decoder) {
  if (first < 0x80) return;  // every codeset a terminal uses keeps ASCII as it is
  std::string bytes(1, static_cast<char>(first));
  unsigned long code = 0;
  constexpr std::size_t kLongestCharacter = 8;  // beyond any codeset's
  while (bytes.size() < kLongestCharacter &&
         decoder.classify(bytes, code) == CharacterDecoder::Kind::kUnfinished) {
    const int byte = reader.peek();
    if (byte < 0) return;  // cut short: what came is the key
    bytes += static_cast<char>(byte);
    if (decoder.classify(bytes, code) == CharacterDecoder::Kind::kInvalid) return;
    reader.take();
  }
}

// The rest of a bracketed paste, up to and including its closing ESC [ 201 ~.
void read_paste(ByteLookahead& reader) {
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

// One of an X10 mouse report's three values: a byte from 0x20 up, or, in
// its UTF-8 form (mode 1005), the two bytes of a value from 0x80 up. Those
// come in UTF-8 whatever the locale's codeset.
bool read_mouse_value(ByteLookahead& reader) {
  const int byte = reader.peek();
  if (!reader.take_if([](int b) { return b >= 0x20; })) return false;
  if (in_range(byte, 0xC2, 0xDF)) reader.take_if([](int b) { return in_range(b, 0x80, 0xBF); });
  return true;
}

bool is_number(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a CSI sequence's parameters start with a private marker (< = > ?):
// the terminal's answers and SGR mouse reports have one, and no key does.
bool has_private_marker(const std::string& parameters) {
  return !parameters.empty() && in_range(static_cast<unsigned char>(parameters[0]), 0x3C, 0x3F);
}

// Whether a whole CSI sequence is one that no key sends: a report.
bool is_report(const std::string& parameters, const std::string& intermediates, int final_byte) {
  if (has_private_marker(parameters)) return true;  // DA1, DA2, DECRPM, kitty's flags, SGR mouse
  if (!intermediates.empty()) return intermediates == "$" && final_byte == 'y';  // DECRPM
  switch (final_byte) {
    case 'I':
    case 'O':
      return parameters.empty();  // focus in, focus out
    case 'M':
      return !parameters.empty();  // urxvt's mouse report, CSI b ; x ; y M
    case 'R': {
      // A cursor position report, CSI row ; column R; but CSI 1 ; m R with
      // a modifier m is F3 with Shift, Alt or Ctrl.
      const std::size_t semicolon = parameters.find(';');
      if (semicolon == std::string::npos) return false;
      const std::string row = parameters.substr(0, semicolon);
      const std::string column = parameters.substr(semicolon + 1);
      if (!is_number(row) || !is_number(column)) return false;
      const bool is_modified_f3 =
          row == "1" && column.size() <= 2 && std::stoi(column) >= 2 && std::stoi(column) <= 16;
      return !is_modified_f3;
    }
    case 't':  // a window's size or state, CSI 8 ; rows ; columns t
    case 'n':  // a status report, CSI 0 n
      return !parameters.empty();
    default:
      return false;
  }
}

// What follows ESC [ or its 8-bit form; whether it was a report.
bool read_csi(ByteLookahead& reader) {
  const int byte = reader.peek();
  if (byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    reader.take();
    reader.take_if([](int b) { return in_range(b, 0x20, 0x7E); });
    return false;
  }
  if (byte == 'M') {  // an X10 mouse report: button, column and row
    reader.take();
    int values = 0;
    while (values < 3 && read_mouse_value(reader)) ++values;
    return values > 0;  // with none, the SCO console's F1
  }
  std::string parameters;
  for (int b; (b = reader.peek()) >= 0 && in_range(b, 0x30, 0x3F); reader.take()) {
    parameters += static_cast<char>(b);  // digits, ';' and '<' (SGR mouse) and the like
  }
  // rxvt's shifted keys end at the '$' after one number (ESC [ 3 $ is
  // Shift-Delete); the one answer with a '$', DECRPM's, has two.
  if (is_number(parameters) && reader.take_if([](int b) { return b == '$'; })) return false;
  std::string intermediates;
  for (int b; (b = reader.peek()) >= 0 && in_range(b, 0x20, 0x2F); reader.take()) {
    intermediates += static_cast<char>(b);
  }
  const int final_byte = reader.peek();
  // Cut short, or broken by a byte that cannot end it: what came is the
  // key, unless it had already shown itself a report.
  if (final_byte < 0 || !in_range(final_byte, 0x40, 0x7E)) return has_private_marker(parameters);
  reader.take();
  if (parameters == "200" && intermediates.empty() && final_byte == '~') {
    read_paste(reader);
    return false;
  }
  return is_report(parameters, intermediates, final_byte);
}

// What follows ESC O or its 8-bit form: F1 to F4 and the keypad, with the
// modifier as a parameter on some terminals (ESC O 2 P).
void read_ss3(ByteLookahead& reader) {
  while (reader.take_if([](int b) { return in_range(b, 0x30, 0x3F); })) {
  }
  reader.take_if([](int b) { return in_range(b, 0x40, 0x7E); });
}

// The rest of a control string (OSC, DCS, APC, PM, SOS), up to and
// including its terminator: BEL, ESC \, or 8-bit ST where the codeset has
// it. Whether it was one: an introducer with nothing after it within the
// pause is Alt with that key (ESC P is Alt-Shift-P).
bool read_control_string(ByteLookahead& reader, CharacterDecoder& decoder) {
  if (reader.peek() < 0) return false;
  const bool has_c1 = decoder.is_c1_control(kSt8);
  bool after_esc = false;
  for (int byte; (byte = reader.peek()) >= 0;) {
    reader.take();
    if (byte == kBel || (after_esc && byte == '\\') || (byte == kSt8 && has_c1)) break;
    after_esc = byte == kEsc;
  }
  return true;  // cut short too: the rest of a report is no key
}

bool is_control_string_introducer(int byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// What follows an ESC: nothing (a lone Esc), a sequence, a control string,
// or the key that Alt was held down for. Whether it was a report.
bool read_after_esc(ByteLookahead& reader, CharacterDecoder& decoder) {
  const int byte = reader.peek();
  if (byte < 0) return false;
  reader.take();
  if (byte == kEsc) {  // Alt with a key that is itself a sequence: a key
    const int introducer = reader.peek();
    if (introducer == '[') {
      reader.take();
      read_csi(reader);
    } else if (introducer == 'O') {
      reader.take();
      read_ss3(reader);
    }
    return false;
  }
  if (byte == '[') return read_csi(reader);
  if (byte == 'O') {
    read_ss3(reader);
    return false;
  }
  if (is_control_string_introducer(byte)) return read_control_string(reader, decoder);
  read_character(byte, reader, decoder);
  return false;
}

// Whether `byte` is an 8-bit control that starts a sequence or a control
// string, as ESC followed by `byte` - 0x40 does.
bool is_8bit_introducer(int byte) {
  return byte == kCsi8 || byte == kSs38 || byte == kDcs8 || byte == kSos8 ||
         in_range(byte, kOsc8, kApc8);
}

}  // namespace

KeyRead key_length(unsigned char first, const ByteSource& next, const std::string& codeset) {
  ByteLookahead reader(next);
  CharacterDecoder decoder(codeset);
  bool is_report = false;
  if (first == kEsc) {
    is_report = read_after_esc(reader, decoder);
  } else if (is_8bit_introducer(first) && decoder.is_c1_control(first)) {
    if (first == kCsi8) {
      is_report = read_csi(reader);
    } else if (first == kSs38) {
      read_ss3(reader);
    } else {
      is_report = read_control_string(reader, decoder);
    }
  } else {
    read_character(first, reader, decoder);
  }
  return {reader.taken(), is_report};
}
