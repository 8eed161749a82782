// A pseudo-terminal with a job-control shell of the tests' own, which runs
// revlist (or a shell command line of revlists) as a job in it, in the
// foreground or the background, as a user's shell would.
#ifndef REVLIST_TESTS_PTY_SESSION_H_
#define REVLIST_TESTS_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

/// Whether two terminal settings are the same in every field the terminal
/// keeps.
inline bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

/// A new pseudo-terminal, by POSIX calls alone: its master side and the
/// path of its terminal side, or a master of -1.
struct PseudoTerminal {
  int master = -1;
  std::string path;
};
PseudoTerminal open_pseudo_terminal();

/// How the job is started in its terminal.
struct Start {
  std::string locale = "C.UTF-8";
  bool background = false;      // as with `revlist &`
  bool own_session = false;     // in a session without a controlling terminal, as under setsid
  bool non_blocking = false;    // the terminal left with O_NONBLOCK
  bool input_from_tty = false;  // standard input reopened from /dev/tty
  bool output_full = false;     // the screen not read, and its buffer full, as revlist starts
  tcflag_t input_flags = 0;     // set on the terminal beforehand, as by stty
  int ignored_signal = 0;       // ignored when revlist starts, as by nohup
  int blocked_signal = 0;       // blocked when revlist starts, as by a launcher
  // revlist leads the terminal's session, as a terminal window or `ssh -t`
  // runs it: the shell stays out of it, and only waits.
  bool leads_session = false;
  std::vector<std::string> env;  // more of the environment, as NAME=VALUE
  // A command line for /bin/sh -c in place of revlist alone; it runs
  // revlist as `$REVLIST_EMULATOR "$REVLIST"` (the emulator of a cross
  // build, or nothing).
  std::string shell_command;
};

/// The job running in a new pseudo-terminal, started by the shell. The test
/// keeps the terminal's own side open too, to read its settings and what is
/// left in its input.
class TerminalRun {
 public:
  explicit TerminalRun(const Start& start = {});
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  /// Reads what the screen shows until it holds `enough`, or for all of
  /// `timeout` when `enough` is empty; returns all it has shown so far.
  std::string screen(std::chrono::milliseconds timeout, const std::string& enough = {});

  /// Whether the terminal is out of its line mode, that is, revlist is
  /// waiting for the key.
  [[nodiscard]] bool waiting_for_key() const;

  /// Types `keys` in one write.
  void type(const std::string& keys) const;

  /// Types each piece in one write, with `pause` between them.
  void type_apart(const std::vector<std::string>& pieces, std::chrono::milliseconds pause) const;

  /// Waits until revlist has read all that was typed.
  [[nodiscard]] bool typing_read() const;

  /// The status as waitpid reports it when the job has ended, or -1 if it
  /// is still running.
  int wait_for_end();

  /// The status when the job has stopped next, past any continue, or -1 if
  /// it has not.
  int wait_for_stop();

  /// Whether the job has ended within `timeout`.
  bool ends_within(std::chrono::milliseconds timeout);

  /// Whether the job has stopped, or ended, within `timeout`.
  bool stops_or_ends_within(std::chrono::milliseconds timeout);

  /// The processor time that the job used, user and system, once it has
  /// ended.
  [[nodiscard]] std::chrono::milliseconds cpu_time() const { return cpu_time_; }

  /// As `fg` does: the terminal to the job's process group, and SIGCONT.
  void continue_in_foreground() const;

  /// As `bg` does: SIGCONT, and the terminal stays with the shell.
  void continue_in_background() const;

  /// The terminal back to the shell, with the job running on.
  [[nodiscard]] bool move_to_background() const;

  void send_signal(int signal_number) const;

  /// The terminal's settings now, and whether they are those it had before
  /// the job started (or since the last change_settings).
  [[nodiscard]] termios settings() const;
  [[nodiscard]] termios settings_before() const { return before_; }
  bool settings_as_before();

  /// What a shell may do while a job is stopped: put settings of its own,
  /// which become those that settings_as_before expects.
  void change_settings();

  /// What another program in the foreground does: puts `settings`.
  void put_settings(const termios& settings) const;

  /// Hangs the terminal up, as closing its window does: the master side is
  /// closed. The shell passes the hang-up on to the job as SIGHUP, as a
  /// shell does; settings() reads nothing from here on.
  void hang_up();

  /// Suspends the terminal's output, as Ctrl-S does, or resumes it.
  void suspend_output(bool suspended) const;

  /// What a shell would read next from the terminal.
  [[nodiscard]] std::string unread_input() const;

 private:
  int next_report(std::chrono::milliseconds timeout);
  void note_end(int status);

  int master_ = -1;
  int terminal_ = -1;
  int commands_ = -1;
  int reports_ = -1;
  termios before_ = {};
  pid_t shell_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::chrono::milliseconds cpu_time_{-1};
  std::string shown_;
};

/// The transcript as the terminal shows it, in the codeset of `locale`.
std::string screen_transcript(const std::string& locale);

/// Starts revlist and waits for it to wait for the key, with all five lines
/// on the screen.
void start_and_reach_the_wait(TerminalRun& run, const std::string& locale = "C.UTF-8");

void expect_ended_with_zero(TerminalRun& run);

/// Waits for the end of `run`, which must be by the signal `signal_number`.
void expect_ended_by(TerminalRun& run, int signal_number);

#endif  // REVLIST_TESTS_PTY_SESSION_H_
