// The terminal session of the wait.
//
// The handled signals are blocked all the time, and let through only while
// the process waits (pselect) or reads. Their handler only notes them; the
// wait then acts on what was noted: it puts the terminal back and ends the
// process, stops it, or enters raw mode again after a continue. A signal
// that comes at any other moment is held until the next wait, which it then
// ends at once, so no stop or continue goes unnoticed. The wait uses select
// rather than poll, for poll does not support terminals everywhere (on macOS
// it answers POLLNVAL for a terminal device).

#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "raw_mode.h"

namespace {

// Noted by the handler, acted on by the wait.
volatile std::sig_atomic_t ending_signal = 0;  // the first that ends the process
volatile std::sig_atomic_t stop_signal = 0;    // SIGTSTP, SIGTTIN or SIGTTOU
volatile std::sig_atomic_t continued = 0;      // after any stop, SIGSTOP too

bool is_stop(int number) { return number == SIGTSTP || number == SIGTTIN || number == SIGTTOU; }

extern "C" void note_signal(int number) {
  if (number == SIGCONT) {
    continued = 1;
  } else if (is_stop(number)) {
    stop_signal = number;
  } else if (ending_signal == 0) {
    ending_signal = number;
  }
}

// The signals whose default action ends the process and that come from
// outside (kill, the terminal, a timer), those that stop it from the
// terminal, and SIGCONT. The synchronous ones that report a fault of the
// process itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGEMT)
// are not among them: while blocked, a real fault kills the process
// without a handler, and a handler that only notes one would return to the
// faulting instruction.
std::vector<int> signals_to_handle() {
  std::vector<int> numbers = {
      SIGHUP,    SIGINT,  SIGQUIT,   SIGABRT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
      SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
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
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
#endif
  return numbers;
}

// A signal the session handles, and what the process did with it before.
struct Handled {
  int number;
  struct sigaction previous;
};
std::vector<Handled> handled;
sigset_t handled_set;

void start_noting(int number) {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  action.sa_mask = handled_set;  // one handler at a time
  action.sa_flags = 0;           // a wait or a read returns, to act on what was noted
  sigaction(number, &action, nullptr);
}

// Saves each signal's action, and notes it from now on, except where it
// was ignored: that stays so.
void take_over_signals() {
  handled.clear();
  sigemptyset(&handled_set);
  for (const int number : signals_to_handle()) {
    Handled entry = {number, {}};
    sigaction(number, nullptr, &entry.previous);
    if (entry.previous.sa_handler == SIG_IGN) continue;
    handled.push_back(entry);
    sigaddset(&handled_set, number);
  }
  for (const Handled& entry : handled) start_noting(entry.number);
}

void give_back_signals() {
  for (const Handled& entry : handled) sigaction(entry.number, &entry.previous, nullptr);
}

void take_default_action(int number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

timespec time_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return {0, 0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<std::time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
}

}  // namespace

TerminalSession::TerminalSession(int fd) : fd_(fd) {
  termios settings;
  // A terminal open for writing only gives no keys: its first read fails,
  // as a closed input does, and no key is left for the shell after it.
  is_terminal_ = tcgetattr(fd, &settings) == 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY;
  if (!is_terminal_) return;
  ending_signal = 0;
  stop_signal = 0;
  continued = 0;
  // One that comes before the mask is noted, and acted on in the first wait.
  take_over_signals();
  sigprocmask(SIG_BLOCK, &handled_set, &mask_before_);
  enter_raw_mode();
}

std::string TerminalSession::finish() {
  end();
  return failure_;
}

void TerminalSession::end() {
  if (!is_terminal_ || finished_) return;
  finished_ = true;
  restore_terminal();
  // Signals that came meanwhile wait until the handlers are gone, and
  // then find the terminal as it was.
  give_back_signals();
  sigprocmask(SIG_SETMASK, &mask_before_, nullptr);
}

void TerminalSession::fail(const char* what, int error) {
  if (failure_.empty()) failure_ = std::string(what) + ": " + std::strerror(error);
}

// Where the terminal lets revlist change its settings. It stops a process
// for that only from a background process group of its own session, and
// tcgetpgrp tells just that: it fails where the terminal is not the
// controlling one (under setsid, or another terminal's device as input),
// and says 0 where no group is in the foreground that the process could
// see (a pseudo-terminal's master, `revlist </dev/ptmx`, whose terminal no
// session controls; the first process of a PID namespace, whose own group
// reads 0 too). The session is not asked for: qemu's user mode answers
// tcgetsid without filling the answer in.
bool TerminalSession::may_change_terminal() const {
  const pid_t foreground = tcgetpgrp(fd_);
  return foreground == getpgrp() || foreground == -1 || foreground == 0;
}

// Whether a signal reaches the process as the caller left it: neither
// ignored (then it is not handled) nor blocked.
bool TerminalSession::comes_through(int number) const {
  return sigismember(&handled_set, number) == 1 && sigismember(&mask_before_, number) == 0;
}

// Raw mode, from the terminal's settings as they are now, unless it still
// holds revlist's own raw mode. The handled signals are blocked here.
void TerminalSession::enter_raw_mode() {
  if (!may_change_terminal()) {
    // Not revlist's to change: it stops, as the terminal stops a
    // background job that changes its settings, and looks again once a
    // shell continues it. Where SIGTTOU is ignored or blocked the terminal
    // would not stop it, and nor does revlist: it waits without raw mode,
    // as a background reader, whom the terminal stops with SIGTTIN as it
    // reads.
    if (comes_through(SIGTTOU)) stop_signal = SIGTTOU;
    return;
  }
  termios now;
  if (tcgetattr(fd_, &now) != 0) {
    if (hung_up_or_fail("cannot read the terminal's settings", errno)) end_by_hang_up();
    return;
  }
  // Still on, though another program may have changed other settings.
  if (raw_mode_may_be_on_ && holds_raw_mode(now, settings_before_, raw_mode_as_set_)) return;
  const termios raw = raw_mode_of(now);
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    if (hung_up_or_fail("cannot put the terminal into raw mode", errno)) end_by_hang_up();
    return;
  }
  settings_before_ = now;
  raw_mode_may_be_on_ = true;
  if (tcgetattr(fd_, &raw_mode_as_set_) != 0) {
    // Raw mode is on all the same, and put back as it was asked for.
    raw_mode_as_set_ = raw;
    if (hung_up_or_fail("cannot read the terminal's settings", errno)) end_by_hang_up();
  }
}

// Puts the settings that revlist changed back, where that is revlist's to
// do: only where it may change them (a shell that has taken the terminal
// back, or a program it runs, has settings of its own), and only while
// each of them still holds revlist's value; where another program changed
// one since (a shell's line editor, another revlist), the settings are
// theirs and stay. What another program changed beside them (`stty erase`)
// stays too. From the background nothing changes, and raw mode counts as
// possibly still on; a terminal that has hung up has nothing to put back.
void TerminalSession::restore_terminal() {
  if (!raw_mode_may_be_on_ || hung_up_ || !may_change_terminal()) return;
  raw_mode_may_be_on_ = false;
  termios now;
  if (tcgetattr(fd_, &now) != 0) {
    hung_up_or_fail("cannot read the terminal's settings", errno);
  } else if (holds_raw_mode(now, settings_before_, raw_mode_as_set_)) {
    const termios back = put_back(now, settings_before_, raw_mode_as_set_);
    if (tcsetattr(fd_, TCSANOW, &back) != 0) {
      hung_up_or_fail("cannot put the terminal back", errno);
    }
  }
}

// Whether a call on the terminal failed because the terminal hung up
// meanwhile, which answers EIO: that is no failure, but the hang-up's
// business. Any other cause is a failure.
bool TerminalSession::hung_up_or_fail(const char* what, int error) {
  if (error == EIO && has_hung_up()) {
    hung_up_ = true;
    return true;
  }
  fail(what, error);
  return false;
}

void TerminalSession::act_on_signals() {
  for (;;) {
    if (ending_signal != 0) end_by_signal(ending_signal);
    if (stop_signal != 0) {
      const int number = stop_signal;
      stop_signal = 0;
      stop_by_signal(number);
    } else if (continued != 0) {
      continued = 0;
      enter_raw_mode();
    } else {
      return;
    }
  }
}

void TerminalSession::end_by_signal(int number) {
  restore_terminal();
  give_back_signals();
  take_default_action(number);
  raise(number);  // held off until the mask lets it through: just below
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, number);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  // Still here: the first process of a PID namespace, which no signal ends
  // by its default action. It ends as a shell reports such a death.
  _exit(128 + number);
}

void TerminalSession::stop_by_signal(int number) {
  restore_terminal();
  // The stop is the signal's default action. Every other signal that comes
  // while stopped (a shell's kill sends SIGTERM, then SIGCONT) is noted as
  // the process goes on, and acted on after the stop.
  take_default_action(number);
  continued = sigismember(&handled_set, SIGCONT) == 0 ? 1 : 0;  // ignored: no word of it comes
  raise(number);
  // Stops here, until SIGCONT; what the caller blocked stays blocked.
  sigprocmask(SIG_SETMASK, &mask_before_, nullptr);
  sigprocmask(SIG_BLOCK, &handled_set, nullptr);
  start_noting(number);
  // A stop that the system dropped, as it does in an orphaned process
  // group, left the terminal put back for nothing: raw mode again, where
  // revlist may set it. In the background it may not, and to look again
  // would only stop it again, in a spin.
  if (continued == 0 && may_change_terminal()) continued = 1;
}

bool TerminalSession::wait_for_input(std::chrono::steady_clock::time_point deadline, bool forever) {
  for (;;) {
    act_on_signals();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    timespec timeout = forever ? timespec{0, 0} : time_until(deadline);
    // Only here, and in the read, do the handled signals come through.
    const int ready = pselect(fd_ + 1, &readable, nullptr, nullptr, forever ? nullptr : &timeout,
                              is_terminal_ ? &mask_before_ : nullptr);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR && errno != EAGAIN) {
      fail("cannot wait for standard input", errno);
      no_more_input_ = true;
      return false;
    }
  }
}

ssize_t TerminalSession::read_some(unsigned char* buffer, std::size_t size,
                                   std::chrono::milliseconds timeout) {
  const bool forever = timeout.count() < 0;
  const auto deadline = forever ? std::chrono::steady_clock::time_point()
                                : std::chrono::steady_clock::now() + timeout;
  // A pipe or a file is read at once; it is waited on only where it is
  // non-blocking and has nothing yet. Only a terminal is read with a
  // timeout.
  bool wait_first = is_terminal_;
  while (!no_more_input_ && (!wait_first || wait_for_input(deadline, forever))) {
    wait_first = true;
    // Signals come through in the read too: another reader of the same
    // terminal may have taken the byte, and the read then blocks.
    if (is_terminal_) sigprocmask(SIG_SETMASK, &mask_before_, nullptr);
    const ssize_t n = read(fd_, buffer, size);
    const int read_errno = errno;
    if (is_terminal_) sigprocmask(SIG_BLOCK, &handled_set, nullptr);
    if (n > 0) return n;
    if (is_terminal_ && (n == 0 || read_errno == EIO) && has_hung_up()) {
      end_by_hang_up();
    } else if (n == 0) {
      no_more_input_ = true;
    } else if (read_errno != EINTR && read_errno != EAGAIN && read_errno != EWOULDBLOCK) {
      // Not open for reading is no input at all; anything else is a fault.
      if (read_errno != EBADF) fail("cannot read standard input", read_errno);
      no_more_input_ = true;
    }
  }
  return 0;
}

// A terminal that has hung up ends its reads, and answers EIO to every
// question about its settings; a read that fails for another reason
// leaves them readable. The read of a pseudo-terminal ends as soon as its
// other side has closed, a moment before the terminal hangs up: poll says
// so already, where it supports terminals (macOS's answers POLLNVAL).
bool TerminalSession::has_hung_up() const {
  termios settings;
  if (tcgetattr(fd_, &settings) != 0) return errno == EIO;
  pollfd input = {fd_, POLLIN, 0};
  return poll(&input, 1, 0) == 1 && (input.revents & POLLHUP) != 0;
}

// A hang-up is SIGHUP's business: the system sends it to the terminal's
// session leader, and a shell passes it on to its jobs, the signal coming
// before the read ends or just after. Either way it ends revlist by
// SIGHUP, unless the caller ignored or blocked it: then the hang-up is the
// end of input, with nothing to report and nothing to put back.
void TerminalSession::end_by_hang_up() {
  hung_up_ = true;
  if (ending_signal != 0) end_by_signal(ending_signal);
  if (comes_through(SIGHUP)) end_by_signal(SIGHUP);
  no_more_input_ = true;
}

int TerminalSession::next_byte(int timeout_ms) {
  unsigned char byte = 0;
  return read_some(&byte, 1, std::chrono::milliseconds(timeout_ms)) == 1 ? byte : -1;
}

void TerminalSession::discard_input(int gap_ms) {
  unsigned char buffer[256];
  while (read_some(buffer, sizeof buffer, std::chrono::milliseconds(gap_ms)) > 0) {
  }
}
