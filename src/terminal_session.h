// Standard input during the wait for a key, on POSIX systems: whatever it
// is (a terminal, a pipe, a file), read a byte at a time with a timeout; a
// terminal is in raw mode meanwhile, kept so through job control, and put
// back on every way out.
#ifndef REVLIST_TERMINAL_SESSION_H_
#define REVLIST_TERMINAL_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>

/// Standard input for as long as the object lives; one at a time. Where `fd`
/// is a terminal, it is in raw mode (raw_mode.h). revlist changes the
/// terminal only where the terminal would not stop it for that (from the
/// foreground, or a terminal that is not its controlling one), and puts
/// back the settings it changed only while each still holds the value that
/// revlist gave it: where another program changed one of them meanwhile,
/// the settings are theirs; what it changed beside them stays. Every signal
/// that can come from outside and whose default action ends the process
/// puts the settings back first; a stop (SIGTSTP, SIGTTIN, SIGTTOU) puts
/// them back for as long as the process is stopped; on SIGCONT in the
/// foreground raw mode starts again from the terminal's settings of that
/// time, and in the background revlist stops with SIGTTOU until a shell
/// brings it to the foreground, or, where SIGTTOU is ignored or blocked,
/// waits without raw mode. A hang-up ends the process by SIGHUP, or, where
/// SIGHUP is ignored or blocked, ends the input. A signal that was ignored
/// stays ignored, and one that was blocked stays blocked.
class TerminalSession {
 public:
  explicit TerminalSession(int fd);
  ~TerminalSession() { end(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Whether `fd` is a terminal.
  [[nodiscard]] bool is_terminal() const { return is_terminal_; }

  /// The next byte of input, waited for even where `fd` is non-blocking; -1
  /// at the end of input, on a hang-up that does not end the process, on an
  /// error, and when none comes
  /// within `timeout_ms` (a negative timeout waits for ever).
  int next_byte(int timeout_ms);

  /// Reads and drops all that arrives with no gap longer than `gap_ms`.
  void discard_input(int gap_ms);

  /// Ends the session: the terminal's settings and the signals' actions as
  /// they were. Returns what went wrong with the input or the terminal, as
  /// "cannot read standard input: Is a directory"; empty where nothing did.
  /// The end of input, and an input that is not open, are not failures.
  std::string finish();

 private:
  // What finish does but for its answer, whose copy may throw: the
  // destructor's part.
  void end();

  // Up to `size` bytes into `buffer`; 0 at the end or on a timeout (a
  // negative one waits for ever).
  ssize_t read_some(unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout);

  // Whether there is input before `deadline`, if `forever` is false.
  bool wait_for_input(std::chrono::steady_clock::time_point deadline, bool forever);

  // What the signals noted since the last look ask for: the end, a stop,
  // raw mode again after a continue.
  void act_on_signals();
  [[noreturn]] void end_by_signal(int number);
  void stop_by_signal(int number);

  [[nodiscard]] bool may_change_terminal() const;
  [[nodiscard]] bool comes_through(int number) const;
  [[nodiscard]] bool has_hung_up() const;
  void end_by_hang_up();
  void enter_raw_mode();
  void restore_terminal();

  // Keeps the first failure, in words.
  void fail(const char* what, int error);
  bool hung_up_or_fail(const char* what, int error);

  int fd_;
  bool is_terminal_ = false;
  bool hung_up_ = false;
  bool no_more_input_ = false;
  bool finished_ = false;
  termios settings_before_ = {};  // the terminal's settings before raw mode
  termios raw_mode_as_set_ = {};  // raw mode as the terminal took it from revlist
  bool raw_mode_may_be_on_ = false;
  sigset_t mask_before_ = {};  // the process's mask before the session: that of the wait
  std::string failure_;
};

#endif  // REVLIST_TERMINAL_SESSION_H_
