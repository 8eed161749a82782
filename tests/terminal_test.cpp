// The built program in a pseudo-terminal, as a user at a terminal sees it:
// the wait for a key, and the terminal it leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

namespace {

using Clock = std::chrono::steady_clock;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// revlist running in a new pseudo-terminal, as its session's controlling
// terminal. The test keeps the terminal's own side open too, to read its
// settings and what is left in its input.
class TerminalRun {
 public:
  TerminalRun() {
    if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(terminal_, &before_);
    std::string path = REVLIST_PATH;
    std::string locale = "LC_ALL=C.UTF-8";
    std::string term = "TERM=xterm";
    char* argv[] = {path.data(), nullptr};
    char* envp[] = {locale.data(), term.data(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      const rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      close(master_);
      login_tty(dup(terminal_));
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execve(argv[0], argv, envp);
      _exit(127);
    }
  }

  ~TerminalRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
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
    const auto deadline = Clock::now() + std::chrono::seconds(10);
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

  // The status as waitpid reports it, or -1 if revlist is still running.
  int wait_for_end() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = -1;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  void send_signal(int signal_number) const { kill(pid_, signal_number); }

  bool settings_as_before() {
    termios after;
    return tcgetattr(terminal_, &after) == 0 && same_settings(before_, after);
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
  int master_ = -1;
  int terminal_ = -1;
  termios before_ = {};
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

// Starts revlist and waits for it to wait for the key, with all five lines
// on the screen.
void start_and_reach_the_wait(TerminalRun& run) {
  ASSERT_TRUE(run.started());
  const std::string transcript = on_screen(utf8_transcript());
  EXPECT_EQ(run.screen(std::chrono::seconds(10), transcript), transcript);
  ASSERT_TRUE(run.waiting_for_key());
}

struct KeyCase {
  const char* name;
  std::string keys;       // what is typed, all at once
  std::string left_over;  // what the shell gets afterwards
};

const KeyCase key_cases[] = {
    {"Letter", "x", ""},
    {"Enter", "\r", ""},
    {"CtrlC", "\x03", ""},
    {"CtrlZ", "\x1A", ""},
    {"CtrlBackslash", "\x1C", ""},
    {"CtrlS", "\x13", ""},
    {"ArrowUp", "\x1B[A", ""},
    {"F1", "\x1BOP", ""},
    {"F5", "\x1B[15~", ""},
    {"LoneEsc", "\x1B", ""},
    {"AltX", "\x1Bx", ""},
    {"CyrillicLetterInUtf8", u8"Ж", ""},
    {"SecondKeyIsLeftForTheShell", "ab", "b"},
    {"KeyAfterAnArrowIsLeftForTheShell", "\x1B[Bq", "q"},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAtTheWait : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyAtTheWait, EndsTheRunUnseenAndLeavesTheTerminalAsItWas) {
  const KeyCase& c = GetParam();
  TerminalRun run;
  start_and_reach_the_wait(run);
  const std::string before_key = run.screen(std::chrono::milliseconds(0));

  run.type(c.keys);
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(run.screen(std::chrono::milliseconds(200)), before_key) << "echoed";
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), c.left_over);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtTheWait, testing::ValuesIn(key_cases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return info.param.name;
                         });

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

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheWait,
                         testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                         SignalCase{"Hup", SIGHUP}, SignalCase{"Quit", SIGQUIT}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return info.param.name;
                         });

}  // namespace
