// Standard input during the wait for a key, on POSIX systems: whatever it
// is (a terminal, a pipe, a file), read a byte at a time with a timeout; a
// terminal is in raw mode meanwhile, kept so through job control, and put
// back on every way out.
#ifndef REVLIST_KEY_INPUT_H_
#define REVLIST_KEY_INPUT_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>

/// Standard input for as long as the object lives; one at a time. Where `fd`
/// is a terminal, it is in raw mode: no echo, no line editing, no signal
/// keys, and no input flag that drops or alters a byte of a key; output
/// stays as it was. revlist changes the terminal only from the foreground
/// (a terminal that is not its controlling one has none), and puts its
/// settings back only while the terminal still holds the raw mode that
/// revlist set: what another program set meanwhile is theirs. Every
/// signal whose default action ends the process puts the settings back
/// first, and a stop (SIGTSTP, SIGTTIN, SIGTTOU) puts them back for as long
/// as the process is stopped; on SIGCONT in the foreground raw mode starts
/// again from the terminal's settings of that time, and in the background
/// revlist stops with SIGTTOU until a shell brings it to the foreground. A
/// signal that was ignored stays ignored.
class KeyInput {
 public:
  explicit KeyInput(int fd);
  ~KeyInput();
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;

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

#endif  // REVLIST_KEY_INPUT_H_
