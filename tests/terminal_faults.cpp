// Preloaded by the terminal tests: system calls as a faulty system answers
// them, as REVLIST_FAULT names them (one name, or several with commas
// between). Every other call, and every call without REVLIST_FAULT, goes to
// the C library as usual.
//
//   write-takes-nothing     write(2) on standard output returns 0, as on a
//                           faulty file system
//   raw-mode-refused        every tcsetattr fails with EIO
//   restore-refused         the second tcsetattr, which puts the terminal
//                           back, fails with EIO
//   settings-unreadable     the tcgetattr right after the first tcsetattr
//                           fails with EIO
//   read-fails              read(2) on standard input fails with EIO
//   byte-taken              the first read(2) on standard input finds its
//                           byte taken by another reader, and blocks
//   wait-fails              pselect with a timeout fails with EINVAL
//   write-interrupted       the first write(2) on standard output fails
//                           with EINTR
//   write-takes-part        write(2) on standard output takes at most 3
//                           bytes of what it is given, as a pipe or a
//                           terminal under pressure may
//   signal-with-byte        SIGTERM comes during the first read(2) on
//                           standard input, which returns its byte all the
//                           same
//   hang-up-late            the first tcgetattr on standard input after a
//                           read there found its end answers with the
//                           settings as they were, as in the moment when
//                           the other side of a pseudo-terminal has closed
//                           and the terminal has not hung up yet
//   hung-up-in-raw-mode     from the first tcsetattr on, after it, every
//                           tcgetattr and tcsetattr on standard input fails
//                           with EIO, as when the terminal hangs up just as
//                           raw mode goes on
//   session-unanswered      tcgetsid answers with a session that is not the
//                           terminal's, as under qemu's user mode, which
//                           leaves the answer unwritten

#include <dlfcn.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool fault_is(const char* name) {
  const char* faults = std::getenv("REVLIST_FAULT");
  return faults != nullptr &&
         ("," + std::string(faults) + ",").find("," + std::string(name) + ",") != std::string::npos;
}

// The C library's own function called `name`.
template <typename Function>
Function real(const char* name) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's only form
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int tcsetattr_calls = 0;
bool settings_failed = false;
bool byte_taken = false;
bool signal_sent = false;
bool write_interrupted = false;
bool input_ended = false;
termios last_settings = {};

}  // namespace

// The C library declares these with reserved names, which a definition may
// not use.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd == STDOUT_FILENO && fault_is("write-takes-nothing")) return 0;
  if (fd == STDOUT_FILENO && fault_is("write-interrupted") && !write_interrupted) {
    write_interrupted = true;
    errno = EINTR;
    return -1;
  }
  static const auto kRealWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO && fault_is("write-takes-part")) count = std::min<size_t>(count, 3);
  return kRealWrite(fd, buffer, count);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (fd == STDIN_FILENO && fault_is("read-fails")) {
    errno = EIO;
    return -1;
  }
  static const auto kRealRead = real<ssize_t (*)(int, void*, size_t)>("read");
  if (fd == STDIN_FILENO && fault_is("byte-taken") && !byte_taken) {
    byte_taken = true;
    kRealRead(fd, buffer, count);  // what the other reader got
  }
  if (fd == STDIN_FILENO && fault_is("signal-with-byte") && !signal_sent) {
    signal_sent = true;
    const ssize_t n = kRealRead(fd, buffer, count);
    raise(SIGTERM);
    return n;
  }
  const ssize_t n = kRealRead(fd, buffer, count);
  if (fd == STDIN_FILENO && (n == 0 || (n < 0 && errno == EIO))) input_ended = true;
  return n;
}

extern "C" int pselect(int count, fd_set* readable, fd_set* writable, fd_set* failed,
                       const timespec* timeout, const sigset_t* mask) {
  if (timeout != nullptr && fault_is("wait-fails")) {
    errno = EINVAL;
    return -1;
  }
  static const auto kRealPselect =
      real<int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*)>("pselect");
  return kRealPselect(count, readable, writable, failed, timeout, mask);
}

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  ++tcsetattr_calls;
  if (fault_is("raw-mode-refused") || (fault_is("restore-refused") && tcsetattr_calls == 2)) {
    errno = EIO;
    return -1;
  }
  if (fd == STDIN_FILENO && fault_is("hung-up-in-raw-mode") && tcsetattr_calls > 1) {
    errno = EIO;
    return -1;
  }
  static const auto kRealTcsetattr = real<int (*)(int, int, const termios*)>("tcsetattr");
  return kRealTcsetattr(fd, when, settings);
}

extern "C" int tcgetattr(int fd, termios* settings) {
  if (fd == STDIN_FILENO && fault_is("hung-up-in-raw-mode") && tcsetattr_calls > 0) {
    errno = EIO;
    return -1;
  }
  if (fault_is("settings-unreadable") && tcsetattr_calls == 1 && !settings_failed) {
    settings_failed = true;
    errno = EIO;
    return -1;
  }
  if (fd == STDIN_FILENO && fault_is("hang-up-late") && input_ended) {
    input_ended = false;
    *settings = last_settings;
    return 0;
  }
  static const auto kRealTcgetattr = real<int (*)(int, termios*)>("tcgetattr");
  const int result = kRealTcgetattr(fd, settings);
  if (fd == STDIN_FILENO && result == 0) last_settings = *settings;
  return result;
}
extern "C" pid_t tcgetsid(int fd) {
  static const auto kRealTcgetsid = real<pid_t (*)(int)>("tcgetsid");
  const pid_t session = kRealTcgetsid(fd);
  if (fault_is("session-unanswered")) return session == -1 ? getpid() + 1 : session + 1;
  return session;
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
