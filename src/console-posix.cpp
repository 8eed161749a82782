// The console on POSIX systems: labels are converted with iconv into the
// codeset of the user's locale, standard output is written with write(2),
// and the key is read from a terminal put into raw mode for as long as the
// wait lasts.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <iterator>
#include <streambuf>
#include <string>

#include "codeset.h"
#include "console.h"

namespace {

// std::cout's buffer: it keeps what is written until a flush, or until it
// is full, then writes all of it to standard output. A descriptor that is
// non-blocking and momentarily full is waited on; the first failure is
// remembered, and what was kept is dropped.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer() { setp(std::begin(kept_), std::end(kept_)); }

  [[nodiscard]] int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > epptr() - pptr()) {
      if (sync() != 0) return 0;
      // Too long to keep: it goes out at once, after what was kept.
      if (n > epptr() - pptr()) return write_all(s, static_cast<std::size_t>(n)) ? n : 0;
    }
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }

  int sync() override {
    const bool written = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(std::begin(kept_), std::end(kept_));
    return written ? 0 : -1;
  }

 private:
  bool write_all(const char* next, std::size_t left) {
    while (left > 0) {
      const ssize_t n = write(STDOUT_FILENO, next, left);
      if (n >= 0) {
        next += n;
        left -= static_cast<std::size_t>(n);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out = {STDOUT_FILENO, POLLOUT, 0};
        poll(&out, 1, -1);
      } else if (errno != EINTR) {
        if (error_ == 0) error_ = errno;
        return false;
      }
    }
    return true;
  }

  char kept_[4096];
  int error_ = 0;
};

// Made once and never destroyed: std::cout is flushed at exit, after the
// program's own static objects are gone.
OutputBuffer& output_buffer() {
  static auto* buffer = new OutputBuffer;
  return *buffer;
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

void init_console() {
  // A pipe without a reader, or a file at the size limit, makes the write
  // fail rather than end the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::cout.rdbuf(&output_buffer());
}

std::string to_oem(const std::string& text) {
  static Converter console(locale_codeset().c_str());  // once per run
  return console.convert(text);
}

std::string output_failure() {
  const int error = output_buffer().error();
  return error == 0 ? std::string() : std::strerror(error);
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
