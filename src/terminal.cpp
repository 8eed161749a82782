// The terminal session of the wait. What the signal handlers need lives in
// this file's globals, and they touch it only with async-signal-safe calls.

#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>

namespace {

// Shared with the signal handlers.
int terminal_fd = -1;
termios saved_settings;                  // what the terminal was like before raw mode
volatile std::sig_atomic_t raw = 0;      // whether raw mode may be on, so there is work to undo
volatile std::sig_atomic_t resumed = 0;  // continued after a stop: raw mode to enter again
int wake_pipe[2] = {-1, -1};             // a byte here wakes the wait after a stop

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

void poke() {
  const char byte = 0;
  const ssize_t n = write(wake_pipe[1], &byte, 1);  // full already: awake anyway
  (void)n;
}

// Puts the settings back. SIGTTOU is held off meanwhile, as a shell does
// when it takes the terminal back: from a background process group the
// change would otherwise stop the process instead of making it.
void restore_terminal() {
  if (raw == 0) return;
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(terminal_fd, TCSANOW, &saved_settings);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  raw = 0;
}

void put_back(int number) {
  for (int i = 0; i < handled_count; ++i) {
    if (handled[i].number == number) sigaction(number, &handled[i].previous, nullptr);
  }
}

void put_back_all() {
  for (int i = 0; i < handled_count; ++i) {
    sigaction(handled[i].number, &handled[i].previous, nullptr);
  }
}

extern "C" void end_by_signal(int number);
extern "C" void stop_by_signal(int number);
extern "C" void wake_on_continue(int number);

void install_all() {
  struct sigaction action = {};
  action.sa_mask = handled_set;  // one handler at a time
  action.sa_flags = 0;           // a wait in poll or read returns, to look at what changed
  for (int i = 0; i < handled_count; ++i) {
    const int number = handled[i].number;
    action.sa_handler = number == SIGCONT  ? wake_on_continue
                        : handled[i].stops ? stop_by_signal
                                           : end_by_signal;
    sigaction(number, &action, nullptr);
  }
}

extern "C" void end_by_signal(int number) {
  restore_terminal();
  put_back(number);
  raise(number);  // held off until the mask lets it through: just below
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, number);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
}

extern "C" void stop_by_signal(int number) {
  const int saved_errno = errno;
  restore_terminal();
  // While stopped, the terminal is as it was and there is nothing to undo:
  // every signal has its old action, and one that came meanwhile (a shell's
  // kill sends SIGTERM, then SIGCONT) takes it as the process continues.
  put_back_all();
  raise(number);
  sigprocmask(SIG_UNBLOCK, &handled_set, nullptr);  // stops here, until SIGCONT
  install_all();
  resumed = 1;
  poke();
  errno = saved_errno;
}

extern "C" void wake_on_continue(int /*number*/) {
  const int saved_errno = errno;
  resumed = 1;  // also after SIGSTOP, which no handler sees
  poke();
  errno = saved_errno;
}

// The signals whose default action ends the process, those that stop it
// from the terminal, and SIGCONT.
void list_signals() {
  static const int ending[] = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
      SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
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
  for (const int number : ending) add(number, false);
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

// Raw mode, from the terminal's settings as they are now, or as they were
// when raw mode started if it may still be on. In the background the
// terminal stops the process with SIGTTOU, as it stops any background job
// that changes its settings; the wait goes on once it is continued.
void enter_raw() {
  sigset_t hold = handled_set;
  // In the foreground nothing stops the process between the change and
  // noting it. A process put into the background in the meantime has its
  // read stopped by SIGTTIN, which puts the settings back.
  const bool foreground = tcgetpgrp(terminal_fd) == getpgrp();
  if (!foreground) sigdelset(&hold, SIGTTOU);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &hold, &old);
  if (raw == 0 && tcgetattr(terminal_fd, &saved_settings) != 0) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return;
  }
  const termios settings = raw_settings(saved_settings);
  if (tcsetattr(terminal_fd, TCSANOW, &settings) == 0) raw = 1;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// After a stop: the wake pipe emptied, and raw mode again.
void enter_raw_again() {
  resumed = 0;
  char drained[64];
  while (read(wake_pipe[0], drained, sizeof drained) > 0) {
  }
  enter_raw();
}

int ms_until(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Keyboard::Keyboard(int fd) : fd_(fd) {
  termios settings;
  // A terminal open for writing only gives no keys: its first read fails,
  // as a closed input does, and no key is left for the shell after it.
  is_terminal_ = tcgetattr(fd, &settings) == 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY;
  if (!is_terminal_) return;
  terminal_fd = fd;
  raw = 0;
  resumed = 0;
  if (pipe(wake_pipe) == 0) {
    for (const int end : wake_pipe) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
  }
  list_signals();
  install_all();
  enter_raw();
}

Keyboard::~Keyboard() {
  if (!is_terminal_) return;
  // Signals wait until the handlers are gone, and then find the terminal
  // as it was.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled_set, &old);
  restore_terminal();
  put_back_all();
  for (int& end : wake_pipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  terminal_fd = -1;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool Keyboard::wait_for_input(std::chrono::steady_clock::time_point deadline, bool forever) {
  for (;;) {
    if (resumed != 0) enter_raw_again();
    int wait_ms = forever ? -1 : ms_until(deadline);
    // Without a wake pipe, a stop is noticed within a tenth of a second.
    if (is_terminal_ && wake_pipe[0] < 0 && (wait_ms < 0 || wait_ms > 100)) wait_ms = 100;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {is_terminal_ ? wake_pipe[0] : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) {
      ended_ = true;
      return false;
    }
    if (ready > 0 && fds[1].revents != 0) resumed = 1;  // the pipe is drained above
    if (ready > 0 && fds[0].revents != 0) return true;
    if (ready == 0 && !forever && std::chrono::steady_clock::now() >= deadline) return false;
  }
}

ssize_t Keyboard::read_some(unsigned char* buffer, std::size_t size,
                            std::chrono::milliseconds timeout) {
  const bool forever = timeout.count() < 0;
  const auto deadline = forever ? std::chrono::steady_clock::time_point()
                                : std::chrono::steady_clock::now() + timeout;
  // A pipe or a file is read at once; it is polled only where it is
  // non-blocking and has nothing yet.
  bool poll_first = is_terminal_ || !forever;
  while (!ended_ && (!poll_first || wait_for_input(deadline, forever))) {
    poll_first = true;
    const ssize_t n = read(fd_, buffer, size);
    if (n > 0) return n;
    // The end of input, a hang-up, or a terminal that is not ours to read.
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) ended_ = true;
  }
  return 0;
}

int Keyboard::next_byte(int timeout_ms) {
  unsigned char byte = 0;
  return read_some(&byte, 1, std::chrono::milliseconds(timeout_ms)) == 1 ? byte : -1;
}

void Keyboard::discard_input(int gap_ms) {
  unsigned char buffer[256];
  while (read_some(buffer, sizeof buffer, std::chrono::milliseconds(gap_ms)) > 0) {
  }
}
