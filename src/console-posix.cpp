// The console on POSIX systems: labels are converted with iconv into the
// codeset of the user's locale (codeset.h), standard output is written with
// write(2), and the key is read from standard input, a terminal in raw mode
// (terminal_session.h), as far as it goes (key.h).

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <utility>

#include "codeset.h"
#include "console.h"
#include "key.h"
#include "terminal_session.h"

namespace {

// std::cout's buffer: it keeps what is written until a flush, then writes
// all of it to standard output. Each line is flushed, and the longest is
// far shorter than the buffer, so it never fills; if it did, the stream
// would fail, as std::streambuf's own overflow makes it. A descriptor that
// is non-blocking and momentarily full is waited on; a failure is
// remembered, what was kept is dropped, and the stream fails, so that
// nothing more is written.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer() { setp(std::begin(kept_), std::end(kept_)); }

  // error() when a write took no bytes, which has no errno of its own.
  static constexpr int kNothingWritten = -1;

  [[nodiscard]] int error() const { return error_; }

 protected:
  // One copy, where std::streambuf's own takes a loop and more checks.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > epptr() - pptr()) return 0;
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
      if (n == 0) {
        // Nothing taken and no reason given (a faulty file system): to try
        // again would only spin.
        error_ = kNothingWritten;
        return false;
      }
      if (n > 0) {
        next += n;
        left -= static_cast<std::size_t>(n);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // select, not poll, which does not support terminals everywhere.
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(STDOUT_FILENO, &writable);
        select(STDOUT_FILENO + 1, nullptr, &writable, nullptr, nullptr);
      } else if (errno != EINTR) {
        error_ = errno;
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

// The user's locale, and the converter into its codeset, which the key is
// read in too: looked up and opened once a run, and never closed, for the
// end of the process releases it and a close at exit would only add to the
// run's cost.
struct UserLocale {
  LocaleCodeset locale = locale_codeset();
  Converter converter{std::move(locale.codeset)};  // which keeps the codeset from here on
};

UserLocale& user_locale() {
  static auto* user = new UserLocale;
  return *user;
}

// What went wrong with standard input or its terminal during the wait,
// kept from its end for input_failure().
std::string kept_input_failure;

// The rest of what starts with `first` on a terminal: a key, or a report
// that the terminal sent by itself (key.h). Whether it was a key; `ahead`
// gets the byte read past a report, the first of what comes next, or -1.
bool read_key_or_report(TerminalSession& input, int first, int& ahead) {
  // The rest of a key or a report comes at once; a tenth of a second
  // without a byte ends a lone Esc or a key cut short.
  constexpr int kPauseWithinKeyMs = 100;
  std::size_t asked = 0;
  int last = -1;
  const KeyRead read = key_length(
      static_cast<unsigned char>(first),
      [&] {
        ++asked;
        return last = input.next_byte(kPauseWithinKeyMs);
      },
      user_locale().converter.codeset());
  // Bytes after the first that the decoder asked for and did not take: at
  // most the last one.
  ahead = asked == read.length ? last : -1;
  return !read.is_report;
}

// Reads keys and reports from a terminal until a key, whose first byte is
// `first`, and what comes with it.
void read_until_key(TerminalSession& input, int first) {
  for (int ahead = -1; first >= 0; first = ahead >= 0 ? ahead : input.next_byte(-1)) {
    if (read_key_or_report(input, first, ahead)) {
      // What came with the key, a paste most likely, is taken with it
      // rather than left for the shell to run. A key typed after the wait
      // is not.
      constexpr int kGapAfterKeyMs = 30;
      input.discard_input(kGapAfterKeyMs);
      return;
    }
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

std::string to_oem(const std::string& text) { return user_locale().converter.convert(text); }

std::string output_failure() {
  const int error = output_buffer().error();
  if (error == OutputBuffer::kNothingWritten) return "no bytes were written";
  return error == 0 ? std::string() : std::strerror(error);
}

std::string conversion_failure() {
  const UserLocale& user = user_locale();
  // The locale comes first: without it, the converter is only the default's.
  if (!user.locale.load_failure.empty()) {
    return std::string("cannot load the locale ") + user.locale.locale_name + ": " +
           user.locale.load_failure;
  }
  if (const int error = user.converter.open_error(); error != 0) {
    return "cannot convert from CP1251 into " + user.converter.codeset() + ": " +
           std::strerror(error);
  }
  return {};
}

void wait_for_key() {
  TerminalSession input(STDIN_FILENO);
  const int first = input.next_byte(-1);
  // A pipe, a file, or no input at all: one byte, or nothing, ends the wait.
  if (first >= 0 && input.is_terminal()) read_until_key(input, first);
  kept_input_failure = input.finish();
}

std::string input_failure() { return kept_input_failure; }
