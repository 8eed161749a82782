// The built program in a pseudo-terminal, as a user at a terminal sees it:
// the wait for a key, and the terminal it leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#include <utmp.h>
#else
#include <util.h>
#endif

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "child_process.h"
#include "iconv_text.h"

namespace {

using Clock = std::chrono::steady_clock;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// How revlist is started in its terminal.
struct Start {
  std::string locale = "C.UTF-8";
  bool background = false;    // as with `revlist &`
  bool non_blocking = false;  // the terminal left with O_NONBLOCK
  tcflag_t input_flags = 0;   // set on the terminal beforehand, as by stty
  int ignored_signal = 0;     // ignored when revlist starts, as by nohup
};

// The shell's ends of its two pipes to the test.
struct ShellPipes {
  int commands;  // from the test: 'f' or 'b', a byte each
  int reports;   // to the test: revlist's pid, then each change that waitpid sees
};

// The shell's child: revlist in a process group of its own, which has the
// terminal unless it starts in the background.
[[noreturn]] void exec_as_job(int tty, const Start& start, char** argv, char** envp) {
  setpgid(0, 0);
  if (!start.background) tcsetpgrp(tty, getpid());
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(number, SIG_DFL);
  if (start.ignored_signal != 0) signal(start.ignored_signal, SIG_IGN);
  if (start.non_blocking) fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) | O_NONBLOCK);
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(tty, fd);
  for (int fd = 3; fd < 256; ++fd) close(fd);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Carries out the test's commands and reports the job's changes, until the
// test closes its end of the commands.
void control_job(int tty, pid_t job, ShellPipes pipes) {
  for (;;) {
    pollfd fd = {pipes.commands, POLLIN, 0};
    if (poll(&fd, 1, 5) > 0) {
      char command = 0;
      if (read(pipes.commands, &command, 1) != 1) return;  // the test is done
      if (command == 'f') {
        tcsetpgrp(tty, job);
        kill(-job, SIGCONT);
      } else {
        tcsetpgrp(tty, getpgrp());
      }
    }
    int status = 0;
    if (waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED) == job) {
      if (WIFSTOPPED(status)) tcsetpgrp(tty, getpgrp());  // the terminal back to the shell
      if (write(pipes.reports, &status, sizeof status) != sizeof status) return;
    }
  }
}

// The job-control shell of the tests: it leads the terminal's session and
// runs revlist in a process group of its own, in the foreground or the
// background. It reports each change that waitpid sees, as an int. On the
// command 'f' it brings revlist to the foreground and continues it, as fg
// does; on 'b' it takes the terminal back, leaving revlist running in the
// background. It never returns.
[[noreturn]] void act_as_shell(const char* tty_path, const Start& start, ShellPipes pipes,
                               char** argv, char** envp) {
  setsid();
  const int tty = open(tty_path, O_RDWR);  // becomes the controlling terminal
  ioctl(tty, TIOCSCTTY, 0);
  // Job control is the shell's business: it is not stopped by it itself.
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(number, SIG_IGN);
  const pid_t child = fork();
  if (child == 0) exec_as_job(tty, start, argv, envp);
  setpgid(child, child);
  if (!start.background) tcsetpgrp(tty, child);
  const int pid = child;
  if (write(pipes.reports, &pid, sizeof pid) != sizeof pid) _exit(1);
  control_job(tty, child, pipes);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  _exit(0);
}

// revlist running in a new pseudo-terminal, started by the shell above. The
// test keeps the terminal's own side open too, to read its settings and
// what is left in its input.
class TerminalRun {
 public:
  explicit TerminalRun(const Start& start = {}) {
    if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) return;
    if (start.input_flags != 0) {
      termios settings;
      tcgetattr(terminal_, &settings);
      settings.c_iflag |= start.input_flags;
      tcsetattr(terminal_, TCSANOW, &settings);
    }
    tcgetattr(terminal_, &before_);
    const char* name = ttyname(terminal_);
    if (name == nullptr) return;
    const std::string tty_path = name;
    std::string path = REVLIST_PATH;
    std::string locale = "LC_ALL=" + start.locale;
    std::string term = "TERM=xterm";
    char* argv[] = {path.data(), nullptr};
    char* envp[] = {locale.data(), term.data(), nullptr};
    int commands[2];
    int reports[2];
    if (pipe(commands) != 0 || pipe(reports) != 0) return;
    shell_ = fork();
    if (shell_ == 0) {
      close(commands[1]);
      close(reports[0]);
      close(master_);
      act_as_shell(tty_path.c_str(), start, {commands[0], reports[1]}, argv, envp);
    }
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
    pid_ = next_report(kDeadline);
  }

  ~TerminalRun() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
    close(commands_);  // the shell ends too
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    close(reports_);
    close(master_);
    close(terminal_);
  }

  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }

  // Reads what the screen shows until it holds `enough`, or for all of
  // `timeout` when `enough` is empty; returns all it has shown so far.
  std::string screen(std::chrono::milliseconds timeout, const std::string& enough = {}) {
    const auto deadline = Clock::now() + timeout;
    while ((enough.empty() || shown_.find(enough) == std::string::npos) &&
           Clock::now() < deadline) {
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      shown_.append(buffer, static_cast<std::size_t>(n));
    }
    return shown_;
  }

  // Whether revlist has taken the terminal out of its line mode, that is,
  // is waiting for the key.
  [[nodiscard]] bool waiting_for_key() const {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      termios now;
      if (tcgetattr(terminal_, &now) == 0 && (now.c_lflag & ECHO) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void type(const std::string& keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits until revlist has read all that was typed.
  [[nodiscard]] bool typing_read() const {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      int unread = 0;
      if (ioctl(terminal_, FIONREAD, &unread) == 0 && unread == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The status as waitpid reports it when revlist has ended, or -1 if it
  // is still running.
  int wait_for_end() {
    for (int status; (status = next_report(kDeadline)) != -1;) {
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended_ = true;
        return status;
      }
    }
    return -1;
  }

  // The status when revlist has stopped, or -1 if it has not.
  int wait_for_stop() {
    const int status = next_report(kDeadline);
    if (status != -1 && (WIFEXITED(status) || WIFSIGNALED(status))) ended_ = true;
    return status != -1 && WIFSTOPPED(status) ? status : -1;
  }

  // Whether revlist has ended within `timeout`.
  bool ends_within(std::chrono::milliseconds timeout) {
    const int status = next_report(timeout);
    ended_ = status != -1 && (WIFEXITED(status) || WIFSIGNALED(status));
    return ended_;
  }

  // As `fg` does: the terminal to revlist's process group, and SIGCONT.
  void continue_in_foreground() const { ASSERT_EQ(write(commands_, "f", 1), 1); }

  // The terminal back to the shell, with revlist running on.
  [[nodiscard]] bool move_to_background() const {
    if (write(commands_, "b", 1) != 1) return false;
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      if (tcgetpgrp(master_) != pid_) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void send_signal(int signal_number) const { kill(pid_, signal_number); }

  bool settings_as_before() {
    termios after;
    return tcgetattr(terminal_, &after) == 0 && same_settings(before_, after);
  }

  // What a shell may do while a job is stopped: put settings of its own.
  void change_settings() {
    before_.c_cc[VERASE] = before_.c_cc[VERASE] == 0x08 ? 0x7F : 0x08;
    tcsetattr(terminal_, TCSANOW, &before_);
    tcgetattr(terminal_, &before_);
  }

  // What a shell would read next from the terminal.
  [[nodiscard]] std::string unread_input() const {
    termios raw;
    tcgetattr(terminal_, &raw);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal_, TCSANOW, &raw);
    std::string input;
    char buffer[256];
    for (ssize_t n; (n = read(terminal_, buffer, sizeof buffer)) > 0;) {
      input.append(buffer, static_cast<std::size_t>(n));
    }
    return input;
  }

 private:
  // Generous: the suite runs in parallel, and under sanitizers.
  static constexpr std::chrono::seconds kDeadline{30};

  // The next int the shell reports, or -1 if none comes within `timeout`.
  int next_report(std::chrono::milliseconds timeout) {
    pollfd fd = {reports_, POLLIN, 0};
    int value = -1;
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0 ||
        read(reports_, &value, sizeof value) != sizeof value) {
      return -1;
    }
    return value;
  }

  int master_ = -1;
  int terminal_ = -1;
  int commands_ = -1;
  int reports_ = -1;
  termios before_ = {};
  pid_t shell_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string shown_;
};

// What a terminal shows: it turns each line end into CR LF.
std::string on_screen(const std::string& text) {
  std::string screen;
  for (char c : text) {
    if (c == '\n') screen += '\r';
    screen += c;
  }
  return screen;
}

// The transcript as the terminal shows it, in the locale's codeset.
std::string screen_transcript(const std::string& locale) {
  const std::string codeset = locale.substr(locale.find('.') + 1);
  return on_screen(iconv_text(utf8_transcript(), "UTF-8", codeset.c_str()));
}

// Starts revlist and waits for it to wait for the key, with all five lines
// on the screen.
void start_and_reach_the_wait(TerminalRun& run, const std::string& locale = "C.UTF-8") {
  ASSERT_TRUE(run.started());
  const std::string transcript = screen_transcript(locale);
  EXPECT_EQ(run.screen(std::chrono::seconds(30), transcript), transcript);
  ASSERT_TRUE(run.waiting_for_key());
}

void expect_ended_with_zero(TerminalRun& run) {
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A parameterised test's name: its case's own.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

struct KeyCase {
  const char* name;
  std::string keys;           // what is typed, all at once
  tcflag_t input_flags = 0;   // set on the terminal beforehand
  bool non_blocking = false;  // the terminal left with O_NONBLOCK
};

const KeyCase key_cases[] = {
    {"Letter", "x"},
    {"Enter", "\r"},
    {"CtrlC", "\x03"},
    {"CtrlZ", "\x1A"},
    {"CtrlBackslash", "\x1C"},
    {"CtrlS", "\x13"},
    {"ArrowUp", "\x1B[A"},
    {"AltArrowUp", "\x1B\x1B[A"},
    {"F1", "\x1BOP"},
    {"F5", "\x1B[15~"},
    {"LinuxConsoleF1", "\x1B[[A"},
    {"MouseReport", "\x1B[M !!"},
    {"LoneEsc", "\x1B"},
    {"AltX", "\x1Bx"},
    {"CyrillicLetterInUtf8", u8"Ж"},
    // A paste is one key: none of it is left for the shell to run.
    {"Paste", "xtouch FILE\r"},
    {"BracketedPaste", "\x1B[200~xtouch FILE\r\x1B[201~"},
    // Settings that would drop or alter key bytes are off during the wait.
    {"EnterWithIgncr", "\r", IGNCR},
    {"CyrillicLetterWithIstrip", u8"Ж", ISTRIP},
    {"NonBlockingTerminal", "x", 0, true},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAtTheWait : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyAtTheWait, EndsTheRunUnseenAndLeavesTheTerminalAsItWas) {
  const KeyCase& c = GetParam();
  Start start;
  start.input_flags = c.input_flags;
  start.non_blocking = c.non_blocking;
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  EXPECT_FALSE(run.ends_within(std::chrono::milliseconds(200))) << "did not wait";
  const std::string before_key = run.screen(std::chrono::milliseconds(0));

  run.type(c.keys);
  expect_ended_with_zero(run);
  EXPECT_EQ(run.screen(std::chrono::milliseconds(200)), before_key) << "echoed";
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtTheWait, testing::ValuesIn(key_cases), case_name<KeyCase>);

struct NextKeyCase {
  const char* name;
  const char* locale;
  std::string key;
};

const NextKeyCase next_key_cases[] = {
    {"Letter", "C.UTF-8", "x"},
    {"CyrillicLetterInUtf8", "C.UTF-8", u8"Ж"},
    {"ArrowUp", "C.UTF-8", "\x1B[A"},
    {"CyrillicLetterInKoi8r", "ru_RU.KOI8-R", "\xD7"},  // в, a lead byte in UTF-8
};

void PrintTo(const NextKeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAfterTheWait : public testing::TestWithParam<NextKeyCase> {};

TEST_P(KeyAfterTheWait, IsLeftForTheShell) {
  const NextKeyCase& c = GetParam();
  if (std::string(c.locale) != "C.UTF-8" && !has_locale(c.locale)) {
    GTEST_SKIP() << c.locale << " is not installed (localedef can make it)";
  }
  Start start;
  start.locale = c.locale;
  TerminalRun run(start);
  start_and_reach_the_wait(run, c.locale);
  run.type(c.key);
  ASSERT_TRUE(run.typing_read());
  // The next key, as quickly as a user types it: too late to be part of
  // the first, whatever the locale.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  run.type("y");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "y");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAfterTheWait, testing::ValuesIn(next_key_cases),
                         case_name<NextKeyCase>);

struct SignalCase {
  const char* name;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalAtTheWait : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtTheWait, RestoresTheTerminalAndEndsBySignal) {
  TerminalRun run;
  start_and_reach_the_wait(run);
  run.send_signal(GetParam().signal_number);
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().signal_number);
  EXPECT_TRUE(run.settings_as_before());
}

// Every signal whose default action ends the process.
INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheWait,
                         testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                         SignalCase{"Hup", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                                         SignalCase{"Alrm", SIGALRM}, SignalCase{"Usr1", SIGUSR1},
                                         SignalCase{"Usr2", SIGUSR2}, SignalCase{"Prof", SIGPROF},
                                         SignalCase{"Vtalrm", SIGVTALRM},
                                         SignalCase{"Xcpu", SIGXCPU}, SignalCase{"Abrt", SIGABRT},
                                         SignalCase{"Sys", SIGSYS}, SignalCase{"Rtmin", SIGRTMIN}),
                         case_name<SignalCase>);

TEST(SignalAtTheWait, IgnoredFromTheStartStaysIgnored) {
  Start start;
  start.ignored_signal = SIGUSR1;
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  run.send_signal(SIGUSR1);
  EXPECT_FALSE(run.ends_within(std::chrono::milliseconds(200)));
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
}

struct JobCase {
  const char* name;
  int stop_signal;
  bool started_in_background;  // and so stopped by the terminal
};

const JobCase job_cases[] = {
    {"Tstp", SIGTSTP, false},
    {"Ttin", SIGTTIN, false},
    {"Ttou", SIGTTOU, false},
    {"StartedInBackground", SIGTTOU, true},
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class StopAtTheWait : public testing::TestWithParam<JobCase> {};

// Has revlist stopped as the case says: started in the background, the
// terminal stops it once the transcript is shown; otherwise the signal
// stops it during the wait.
void stop_at_the_wait(TerminalRun& run, const JobCase& c) {
  if (c.started_in_background) {
    ASSERT_TRUE(run.started());
    const std::string transcript = screen_transcript("C.UTF-8");
    EXPECT_EQ(run.screen(std::chrono::seconds(30), transcript), transcript);
  } else {
    start_and_reach_the_wait(run);
    run.send_signal(c.stop_signal);
  }
}

TEST_P(StopAtTheWait, PutsTheTerminalBackAndWaitsAgainInTheForeground) {
  const JobCase& c = GetParam();
  Start start;
  start.background = c.started_in_background;
  TerminalRun run(start);
  ASSERT_NO_FATAL_FAILURE(stop_at_the_wait(run, c));
  const int stopped = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
  EXPECT_EQ(WSTOPSIG(stopped), c.stop_signal);
  EXPECT_TRUE(run.settings_as_before()) << "while stopped";

  // A shell puts settings of its own while the job is stopped; raw mode
  // starts again from those, and they are what the run leaves.
  run.change_settings();
  run.continue_in_foreground();
  ASSERT_TRUE(run.waiting_for_key());
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Jobs, StopAtTheWait, testing::ValuesIn(job_cases), case_name<JobCase>);

struct BackgroundCase {
  const char* name;
  int signal_number;
  bool moved;  // into the background during the wait, not started there
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class SignalInTheBackground : public testing::TestWithParam<BackgroundCase> {};

// Sends the case's signal to revlist in the background, as `kill %1` does:
// to a run moved there during the wait, or, with the SIGCONT that a shell's
// kill adds for a stopped job, to one started there and stopped by the
// terminal.
void signal_in_the_background(TerminalRun& run, const BackgroundCase& c) {
  if (c.moved) {
    start_and_reach_the_wait(run);
    ASSERT_TRUE(run.move_to_background());
    run.send_signal(c.signal_number);
  } else {
    ASSERT_TRUE(run.started());
    const int stopped = run.wait_for_stop();
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
    run.send_signal(c.signal_number);
    run.send_signal(SIGCONT);
  }
}

// `revlist &` then `kill %1`: it waits stopped for the terminal, and the
// signal, with the SIGCONT, ends it without a hang. A run moved into the
// background during the wait puts the terminal back from there, without
// being stopped for it.
TEST_P(SignalInTheBackground, EndsTheRunBySignal) {
  const BackgroundCase& c = GetParam();
  Start start;
  start.background = !c.moved;
  TerminalRun run(start);
  ASSERT_NO_FATAL_FAILURE(signal_in_the_background(run, c));
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal_number);
  EXPECT_TRUE(run.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInTheBackground,
                         testing::Values(BackgroundCase{"Term", SIGTERM, false},
                                         BackgroundCase{"Hup", SIGHUP, false},
                                         BackgroundCase{"TermWhenMoved", SIGTERM, true},
                                         BackgroundCase{"HupWhenMoved", SIGHUP, true}),
                         case_name<BackgroundCase>);

}  // namespace
