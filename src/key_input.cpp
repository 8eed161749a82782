// The terminal session of the wait. What the signal handlers need lives in
// this file's globals, and they touch it only with async-signal-safe calls.
//
// The handled signals are blocked all the time, and let through only while
// the process waits (pselect) or reads: a signal that comes at any other
// moment is held until the next wait, which it then ends at once, so no
// stop or continue goes unnoticed. The wait uses select rather than poll,
// for poll does not support terminals everywhere (on macOS it answers
// POLLNVAL for a terminal device).

#include "key_input.h"

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <initializer_list>

namespace {

// Shared with the signal handlers.
int terminal_fd = -1;
termios saved_settings;                  // what the terminal was like before raw mode
termios raw_settings_set;                // raw mode as the terminal took it from revlist
volatile std::sig_atomic_t raw = 0;      // whether raw mode may be on, so there is work to undo
volatile std::sig_atomic_t resumed = 0;  // continued after a stop: raw mode to enter again

// A signal the session handles, and what the process did with it before.
struct Handled {
  int number;
  bool stops;
  struct sigaction previous;
};
constexpr int kMaxHandled = 96;
Handled handled[kMaxHandled];
int handled_count = 0;
sigset_t handled_set;
sigset_t mask_before;  // the process's mask before the session: that of the wait

// Whether two settings are the same in every field the terminal keeps.
// Byte by byte, for memcmp is not async-signal-safe everywhere.
bool same_settings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag || cfgetispeed(&a) != cfgetispeed(&b) ||
      cfgetospeed(&a) != cfgetospeed(&b)) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// Whether revlist is where its terminal lets it change the settings: in the
// terminal's foreground, or with a terminal that is not its controlling one
// (under setsid, or another terminal's device as its input), where no job
// control stops it and tcgetpgrp says ENOTTY.
bool in_foreground() {
  const pid_t foreground = tcgetpgrp(terminal_fd);
  return foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
}

// Puts the settings back, where that is revlist's to do: from the
// foreground only (a shell that has taken the terminal back, or a program
// it runs, has settings of its own), and only while the terminal still
// holds revlist's raw mode (another program may have changed it since,
// another revlist even, and those settings are the ones to keep). From the
// background nothing changes, and raw mode counts as possibly still on.
void restore_terminal() {
  if (raw == 0 || !in_foreground()) return;
  termios now;
  if (tcgetattr(terminal_fd, &now) == 0 && same_settings(now, raw_settings_set)) {
    tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  }
  raw = 0;
}

void restore_signal_action(int number) {
  for (int i = 0; i < handled_count; ++i) {
    if (handled[i].number == number) sigaction(number, &handled[i].previous, nullptr);
  }
}

void restore_signal_actions() {
  for (int i = 0; i < handled_count; ++i) {
    sigaction(handled[i].number, &handled[i].previous, nullptr);
  }
}

extern "C" void end_by_signal(int number);
extern "C" void stop_by_signal(int number);
extern "C" void note_continue(int number);

// Puts the session's handler for the signal handled[i].
void install(int i) {
  struct sigaction action = {};
  action.sa_mask = handled_set;  // one handler at a time
  action.sa_flags = 0;           // a wait or a read returns, to look at what changed
  const int number = handled[i].number;
  action.sa_handler = number == SIGCONT  ? note_continue
                      : handled[i].stops ? stop_by_signal
                                         : end_by_signal;
  sigaction(number, &action, nullptr);
}

void install_all() {
  for (int i = 0; i < handled_count; ++i) install(i);
}

extern "C" void end_by_signal(int number) {
  restore_terminal();
  restore_signal_action(number);
  raise(number);  // held off until the mask lets it through: just below
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, number);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
}

extern "C" void stop_by_signal(int number) {
  const int saved_errno = errno;
  restore_terminal();
  // While stopped, every signal has its old action: one that came meanwhile
  // (a shell's kill sends SIGTERM, then SIGCONT) takes it as the process
  // continues, before the handlers are back. SIGCONT alone keeps its
  // handler, to say that the stop is over.
  restore_signal_actions();
  for (int i = 0; i < handled_count; ++i) {
    if (handled[i].number == SIGCONT) install(i);
  }
  if (sigismember(&handled_set, SIGCONT) == 0) resumed = 1;  // ignored: no word of it comes
  raise(number);
  sigprocmask(SIG_UNBLOCK, &handled_set, nullptr);  // stops here, until SIGCONT
  sigprocmask(SIG_BLOCK, &handled_set, nullptr);
  // A stop that the system dropped, as it does in an orphaned process
  // group, left the terminal put back for nothing: raw mode again, where
  // revlist may set it. In the background it may not, and to look again
  // would only stop it again, in a spin.
  if (resumed == 0 && in_foreground()) resumed = 1;
  install_all();
  errno = saved_errno;
}

extern "C" void note_continue(int /*number*/) {
  resumed = 1;  // after any stop, SIGSTOP too, which no handler sees
}

// The signals whose default action ends the process, those that stop it
// from the terminal, and SIGCONT.
void list_signals() {
  static const int kEnding[] = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
      SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGEMT
      SIGEMT,
#endif
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  handled_count = 0;
  const auto add = [](int number, bool stops) {
    if (handled_count < kMaxHandled) handled[handled_count++] = {number, stops, {}};
  };
  for (const int number : kEnding) add(number, false);
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) add(number, false);
#endif
  for (const int number : {SIGTSTP, SIGTTIN, SIGTTOU}) add(number, true);
  add(SIGCONT, false);

  // What was ignored stays ignored, and is not handled at all.
  int kept = 0;
  sigemptyset(&handled_set);
  for (int i = 0; i < handled_count; ++i) {
    sigaction(handled[i].number, nullptr, &handled[i].previous);
    if (handled[i].previous.sa_handler == SIG_IGN) continue;
    handled[kept++] = handled[i];
    sigaddset(&handled_set, handled[i].number);
  }
  handled_count = kept;
}

// Like cfmakeraw for input, and output as it was so that lines still
// show as they did.
termios raw_settings(termios settings) {
  settings.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Raw mode, from the terminal's settings as they are now, unless it still
// holds revlist's own raw mode. The handled signals are blocked here.
void enter_raw() {
  if (!in_foreground()) {
    // Not revlist's terminal to change: it stops, as the terminal stops a
    // background job that changes its settings, and looks again once a
    // shell continues it.
    raise(SIGTTOU);  // held off until the wait lets it through
    return;
  }
  termios now;
  if (tcgetattr(terminal_fd, &now) != 0) return;
  if (raw != 0 && same_settings(now, raw_settings_set)) return;
  saved_settings = now;
  const termios settings = raw_settings(now);
  if (tcsetattr(terminal_fd, TCSANOW, &settings) == 0 &&
      tcgetattr(terminal_fd, &raw_settings_set) == 0) {
    raw = 1;
  }
}

timespec time_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return {0, 0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<std::time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
}

}  // namespace

KeyInput::KeyInput(int fd) : fd_(fd) {
  termios settings;
  // A terminal open for writing only gives no keys: its first read fails,
  // as a closed input does, and no key is left for the shell after it.
  is_terminal_ = tcgetattr(fd, &settings) == 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY;
  if (!is_terminal_) return;
  terminal_fd = fd;
  raw = 0;
  resumed = 0;
  list_signals();
  sigprocmask(SIG_BLOCK, &handled_set, &mask_before);
  install_all();
  enter_raw();
}

KeyInput::~KeyInput() {
  if (!is_terminal_) return;
  // Signals that came meanwhile wait until the handlers are gone, and then
  // find the terminal as it was.
  restore_terminal();
  restore_signal_actions();
  terminal_fd = -1;
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

bool KeyInput::wait_for_input(std::chrono::steady_clock::time_point deadline, bool forever) {
  for (;;) {
    if (resumed != 0) {
      resumed = 0;
      enter_raw();
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    timespec timeout = forever ? timespec{0, 0} : time_until(deadline);
    // Only here, and in the read, do the handled signals come through.
    const int ready = pselect(fd_ + 1, &readable, nullptr, nullptr, forever ? nullptr : &timeout,
                              is_terminal_ ? &mask_before : nullptr);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR && errno != EAGAIN) {
      ended_ = true;
      return false;
    }
  }
}

ssize_t KeyInput::read_some(unsigned char* buffer, std::size_t size,
                            std::chrono::milliseconds timeout) {
  const bool forever = timeout.count() < 0;
  const auto deadline = forever ? std::chrono::steady_clock::time_point()
                                : std::chrono::steady_clock::now() + timeout;
  // A pipe or a file is read at once; it is waited on only where it is
  // non-blocking and has nothing yet.
  bool wait_first = is_terminal_ || !forever;
  while (!ended_ && (!wait_first || wait_for_input(deadline, forever))) {
    wait_first = true;
    // Signals come through in the read too: another reader of the same
    // terminal may have taken the byte, and the read then blocks.
    if (is_terminal_) sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    const ssize_t n = read(fd_, buffer, size);
    const int read_errno = errno;
    if (is_terminal_) sigprocmask(SIG_BLOCK, &handled_set, nullptr);
    if (n > 0) return n;
    // The end of input, a hang-up, or a terminal that is not ours to read.
    if (n == 0 || (read_errno != EINTR && read_errno != EAGAIN && read_errno != EWOULDBLOCK)) {
      ended_ = true;
    }
  }
  return 0;
}

int KeyInput::next_byte(int timeout_ms) {
  unsigned char byte = 0;
  return read_some(&byte, 1, std::chrono::milliseconds(timeout_ms)) == 1 ? byte : -1;
}

void KeyInput::discard_input(int gap_ms) {
  unsigned char buffer[256];
  while (read_some(buffer, sizeof buffer, std::chrono::milliseconds(gap_ms)) > 0) {
  }
}
