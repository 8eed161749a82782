// Standard input during the wait for a key, on POSIX systems: a terminal in
// raw mode, kept so through job control and put back on every way out.
#ifndef REVLIST_TERMINAL_H_
#define REVLIST_TERMINAL_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>

/// The keyboard for as long as the object lives; one at a time. Where `fd`
/// is a terminal, it is in raw mode: no echo, no line editing, no signal
/// keys, and no input flag that drops or alters a byte of a key; output
/// stays as it was. Every signal whose default action ends the process puts
/// the settings back first, and a stop (SIGTSTP, SIGTTIN, SIGTTOU) puts them
/// back for as long as the process is stopped; on SIGCONT raw mode starts
/// again from the terminal's settings of that time. A signal that was
/// ignored stays ignored.
class Keyboard {
 public:
  explicit Keyboard(int fd);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  /// Whether `fd` is a terminal.
  [[nodiscard]] bool is_terminal() const { return is_terminal_; }

  /// The next byte of input, waited for even where `fd` is non-blocking; -1
  /// at the end of input, on a hang-up or an error, and when none comes
  /// within `timeout_ms` (a negative timeout waits for ever).
  int next_byte(int timeout_ms);

  /// Reads and drops all that arrives with no gap longer than `gap_ms`.
  void discard_input(int gap_ms);

 private:
  // Up to `size` bytes into `buffer`; 0 at the end or on a timeout (a
  // negative one waits for ever).
  ssize_t read_some(unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout);

  // Whether there is input before `deadline`, if `forever` is false. Raw
  // mode starts again here after a stop.
  bool wait_for_input(std::chrono::steady_clock::time_point deadline, bool forever);

  int fd_;
  bool is_terminal_ = false;
  bool ended_ = false;
};

#endif  // REVLIST_TERMINAL_H_
