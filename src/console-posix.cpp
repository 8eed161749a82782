// The console on POSIX systems: labels are converted with iconv into the
// codeset of the user's locale, and the key is read from a terminal put into
// raw mode for as long as the wait lasts.

#include <iconv.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>  // nl_langinfo_l on macOS
#endif

#include <cerrno>
#include <clocale>
#include <csignal>
#include <iterator>
#include <string>

#include "console.h"

namespace {

// An iconv converter from Windows-1251, open for as long as the object lives.
class Converter {
 public:
  explicit Converter(const char* codeset) : cd_(iconv_open(codeset, "CP1251")) {}
  ~Converter() {
    if (is_open()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string convert(const std::string& text) {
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
        result += '?';
        ++in;
        --in_left;
      }
    }
  }

 private:
  [[nodiscard]] bool is_open() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    return cd_ != reinterpret_cast<iconv_t>(-1);
  }

  // Without a converter, the most that can be shown is the ASCII part.
  static std::string ascii_only(std::string text) {
    for (char& c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return text;
  }

  iconv_t cd_;
};

// The codeset of the locale that LC_ALL, LC_CTYPE or LANG names, found without
// touching the process's own locale, which keeps the numbers as they are.
std::string console_codeset() {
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

// What the terminal was like before the wait, for the signal handler to put
// back.
termios saved_terminal;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restore_terminal_and_end(int signal_number) {
  // Only async-signal-safe calls from here on.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered, and fatal, once the handler returns
}

bool read_byte(unsigned char& byte) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n >= 0 || errno != EINTR) return n == 1;
  }
}

// Reads the bytes that follow `first` in the same key: the rest of a UTF-8
// character, or of an escape sequence such as an arrow or a function key.
// The terminal is set to give up after a tenth of a second without input,
// so a lone Esc ends here too.
void read_rest_of_key(unsigned char first) {
  unsigned char byte = 0;
  if (first == 0x1B) {
    if (!read_byte(byte)) return;
    if (byte == '[') {  // CSI: parameters up to a final byte in @ to ~
      while (read_byte(byte) && (byte < 0x40 || byte > 0x7E)) {
      }
    } else if (byte == 'O') {  // SS3: one more byte
      read_byte(byte);
    }
    return;
  }
  int continuation_bytes = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  while (continuation_bytes-- > 0 && read_byte(byte)) {
  }
}

}  // namespace

void init_console() { signal(SIGPIPE, SIG_IGN); }

std::string to_oem(const std::string& text) {
  static Converter console(console_codeset().c_str());  // once per run
  return console.convert(text);
}

std::string to_codeset(const std::string& text, const char* codeset) {
  return Converter(codeset).convert(text);
}

void wait_for_key() {
  termios original;
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    // A pipe, a file, or no input at all: one byte, or nothing, ends the wait.
    unsigned char byte = 0;
    read_byte(byte);
    return;
  }

  saved_terminal = original;
  struct sigaction previous[std::size(ending_signals)];
  struct sigaction restore = {};
  restore.sa_handler = restore_terminal_and_end;
  sigemptyset(&restore.sa_mask);
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    sigaction(ending_signals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(ending_signals[i], &restore, nullptr);
  }

  // Like a console getch: no echo, no line editing, and Ctrl-C, Ctrl-Z,
  // Ctrl-\, Ctrl-S and Ctrl-V are keys like any other.
  termios raw = original;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  unsigned char first = 0;
  if (read_byte(first)) {
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    read_rest_of_key(first);
  }

  tcsetattr(STDIN_FILENO, TCSANOW, &original);
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    sigaction(ending_signals[i], &previous[i], nullptr);
  }
}
