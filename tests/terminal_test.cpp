// The built program in a pseudo-terminal, as a user at a terminal sees it:
// the wait for a key, and the terminal it leaves behind, alone and shared
// with a shell and other programs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pty_session.h"

namespace {

using std::chrono::milliseconds;

// Shorter than the pause that ends a key, longer than the gap after it
// within which what comes is taken with the key.
constexpr milliseconds kPauseWithinKey{50};

// A parameterised test's name: its case's own.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

struct KeyCase {
  const char* name;
  std::vector<std::string> pieces;  // typed one write each, kPauseWithinKey apart
  tcflag_t input_flags = 0;         // set on the terminal beforehand
  bool non_blocking = false;        // the terminal left with O_NONBLOCK
  bool own_session = false;         // the terminal not its controlling one, as under setsid
};

// Where one key ends is key_test's; these are what only the whole program
// shows: raw mode, the settings it overrides, a paste taken with its key,
// and keys whose bytes arrive apart, as over a slow link, which only the
// decoder keeps together.
const KeyCase kKeyCases[] = {
    {"Letter", {"x"}},
    {"Enter", {"\r"}},
    {"CtrlC", {"\x03"}},
    {"CtrlZ", {"\x1A"}},
    {"CtrlBackslash", {"\x1C"}},
    {"CtrlS", {"\x13"}},
    {"LoneEsc", {"\x1B"}},
    // A paste is one key: none of it is left for the shell to run.
    {"Paste", {"xtouch FILE\r"}},
    // Settings that would drop or alter key bytes are off during the wait.
    {"EnterWithIgncr", {"\r"}, IGNCR},
    {"CyrillicLetterWithIstrip", {u8"Ж"}, ISTRIP},
    {"NonBlockingTerminal", {"x"}, 0, true},
    // No job control stops a change to a terminal that is not the
    // controlling one, nor is a shell there to set it: raw mode all the same.
    {"WithoutControllingTerminal", {"x"}, 0, false, true},
    {"ArrowUpApart", {"\x1B", "[A"}},
    {"CyrillicLetterApart", {"\xD0", "\x96"}},
    {"BracketedPasteWithAPause", {"\x1B[200~xtouch", " FILE\r\x1B[201~"}},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAtTheWait : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyAtTheWait, EndsTheRunUnseenAndLeavesTheTerminalAsItWas) {
  const KeyCase& c = GetParam();
  Start start;
  start.input_flags = c.input_flags;
  start.non_blocking = c.non_blocking;
  start.own_session = c.own_session;
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  EXPECT_FALSE(run.ends_within(milliseconds(200))) << "did not wait";
  const std::string before_key = run.screen(milliseconds(0));

  run.type_apart(c.pieces, kPauseWithinKey);
  expect_ended_with_zero(run);
  EXPECT_EQ(run.screen(milliseconds(200)), before_key) << "echoed";
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtTheWait, testing::ValuesIn(kKeyCases), case_name<KeyCase>);

struct NextKeyCase {
  const char* name;
  const char* locale;
  std::vector<std::string> key;  // typed one write each, kPauseWithinKey apart
};

const NextKeyCase kNextKeyCases[] = {
    {"Letter", "C.UTF-8", {"x"}},
    {"ArrowUpApart", "C.UTF-8", {"\x1B", "[A"}},
    {"CyrillicLetterApart", "C.UTF-8", {"\xD0", "\x96"}},
    {"CyrillicLetterInKoi8r", "ru_RU.KOI8-R", {"\xD7"}},  // в, a lead byte in UTF-8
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
  run.type_apart(c.key, kPauseWithinKey);
  ASSERT_TRUE(run.typing_read());
  // The next key, as quickly as a user types it: too late to be part of
  // the first, whatever the locale.
  std::this_thread::sleep_for(milliseconds(80));
  run.type("y");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "y");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAfterTheWait, testing::ValuesIn(kNextKeyCases),
                         case_name<NextKeyCase>);

struct SignalCase {
  const char* name;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Every signal whose default action ends the process, as far as this
// system has them.
const SignalCase kEndingSignals[] = {
    {"Int", SIGINT},       {"Term", SIGTERM}, {"Hup", SIGHUP},   {"Quit", SIGQUIT},
    {"Alrm", SIGALRM},     {"Usr1", SIGUSR1}, {"Usr2", SIGUSR2}, {"Prof", SIGPROF},
    {"Vtalrm", SIGVTALRM}, {"Xcpu", SIGXCPU}, {"Abrt", SIGABRT}, {"Sys", SIGSYS},
#ifdef SIGRTMIN
    {"Rtmin", SIGRTMIN},
#endif
#ifdef SIGEMT
    {"Emt", SIGEMT},
#endif
#ifdef SIGPWR
    {"Pwr", SIGPWR},
#endif
};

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

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheWait, testing::ValuesIn(kEndingSignals),
                         case_name<SignalCase>);

TEST(SignalAtTheWait, IgnoredFromTheStartStaysIgnored) {
  Start start;
  start.ignored_signal = SIGUSR1;
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  run.send_signal(SIGUSR1);
  EXPECT_FALSE(run.ends_within(milliseconds(200)));
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
}

struct JobCase {
  const char* name;
  int stop_signal;
  bool started_in_background;  // and so stopped by the terminal
};

const JobCase kJobCases[] = {
    {"Tstp", SIGTSTP, false},
    {"Ttin", SIGTTIN, false},
    {"Ttou", SIGTTOU, false},
    {"StartedInBackground", SIGTTOU, true},
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class StopAtTheWait : public testing::TestWithParam<JobCase> {};

// Has revlist stopped as the case says: started in the background, it stops
// itself once the transcript is shown; otherwise the signal stops it during
// the wait.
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

// Brought back with `fg` after the shell has put its line mode back: the
// run waits for the key, one key ends it with status 0, and the terminal is
// left as the shell last set it.
void end_in_the_foreground(TerminalRun& run) {
  run.change_settings();
  run.continue_in_foreground();
  ASSERT_TRUE(run.waiting_for_key());
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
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
  ASSERT_NO_FATAL_FAILURE(end_in_the_foreground(run));
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Jobs, StopAtTheWait, testing::ValuesIn(kJobCases), case_name<JobCase>);

// What a shell's line editor puts while it reads a command line: a raw mode
// of its own, unlike revlist's.
termios line_editor_settings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  settings.c_cc[VERASE] = 0x7F;
  settings.c_cc[VQUIT] = 0x1F;  // revlist keeps it as it was
  return settings;
}

struct BackgroundStopCase {
  const char* name;
  int stop_signal;  // SIGSTOP leaves the terminal raw: no handler sees it
};

void PrintTo(const BackgroundStopCase& c, std::ostream* os) { *os << c.name; }

class ContinuedInTheBackground : public testing::TestWithParam<BackgroundStopCase> {};

// `kill -STOP`, then `bg` at a shell whose line editor has put its own
// settings: revlist stops again, from the background, with the shell's
// settings untouched, and waits for the key once brought to the foreground.
TEST_P(ContinuedInTheBackground, LeavesTheShellsSettingsAndWaitsForTheForeground) {
  TerminalRun run;
  start_and_reach_the_wait(run);
  const termios before = run.settings();
  run.send_signal(GetParam().stop_signal);
  const int stopped = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;

  const termios shells = line_editor_settings(before);
  run.put_settings(shells);
  const termios shells_as_kept = run.settings();
  run.continue_in_background();
  const int status = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTTOU);
  EXPECT_TRUE(same_settings(run.settings(), shells_as_kept)) << "changed from the background";

  // The shell puts its line mode back to run `fg`.
  ASSERT_NO_FATAL_FAILURE(end_in_the_foreground(run));
}

INSTANTIATE_TEST_SUITE_P(Jobs, ContinuedInTheBackground,
                         testing::Values(BackgroundStopCase{"Stop", SIGSTOP},
                                         BackgroundStopCase{"Tstp", SIGTSTP}),
                         case_name<BackgroundStopCase>);

class SignalInTheBackground : public testing::TestWithParam<SignalCase> {};

// `revlist &` then `kill %1`: it waits stopped for the terminal, and the
// signal, with the SIGCONT that a shell's kill adds for a stopped job, ends
// it without a hang and without a change to the terminal.
TEST_P(SignalInTheBackground, EndsARunStartedThereBySignal) {
  Start start;
  start.background = true;
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  const int stopped = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
  run.send_signal(GetParam().signal_number);
  run.send_signal(SIGCONT);
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().signal_number);
  EXPECT_TRUE(run.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInTheBackground,
                         testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Hup", SIGHUP}),
                         case_name<SignalCase>);

struct ForegroundCase {
  const char* name;
  bool own_settings;  // or the very settings revlist left
};

void PrintTo(const ForegroundCase& c, std::ostream* os) { *os << c.name; }

class KilledInTheBackground : public testing::TestWithParam<ForegroundCase> {};

// A run moved into the background during the wait (SIGSTOP, then bg), and
// killed there while another program has the terminal in a raw mode: that
// program's settings stay, even where they are the same as revlist's.
TEST_P(KilledInTheBackground, LeavesTheForegroundProgramsSettings) {
  TerminalRun run;
  start_and_reach_the_wait(run);
  ASSERT_TRUE(run.move_to_background());
  if (GetParam().own_settings) run.put_settings(line_editor_settings(run.settings()));
  const termios foregrounds = run.settings();
  run.send_signal(SIGTERM);
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(same_settings(run.settings(), foregrounds)) << "changed from the background";
}

INSTANTIATE_TEST_SUITE_P(Jobs, KilledInTheBackground,
                         testing::Values(ForegroundCase{"SameRawMode", false},
                                         ForegroundCase{"RawModeOfItsOwn", true}),
                         case_name<ForegroundCase>);

// The process whose pid the shell wrote to `path`, once it is revlist
// asleep in its wait, as /proc shows it; -1 if it does not come to that.
pid_t revlist_waiting(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int asleep_count = 0;
  while (std::chrono::steady_clock::now() < deadline && asleep_count < 10) {
    std::this_thread::sleep_for(milliseconds(20));
    pid_t pid = -1;
    std::ifstream(path) >> pid;
    std::string line;
    if (pid > 0) std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
    asleep_count =
        line.find("(" + process_name() + ") S") != std::string::npos ? asleep_count + 1 : 0;
    if (asleep_count == 10) return pid;
  }
  return -1;
}

// Two revlists on one terminal, each writing its pid into `directory`
// (first, second) as it starts.
std::string two_revlists(const std::string& directory) {
  std::string command =
      "sh -c 'echo $$ >" + directory + "/first; exec $REVLIST_EMULATOR \"$REVLIST\"' >/dev/null";
  command += " | (sleep 0.4; sh -c 'echo $$ >" + directory + "/second";
  command += "; exec $REVLIST_EMULATOR \"$REVLIST\" </dev/tty >/dev/null')";
  return command;
}

struct TwoRevlistsCase {
  const char* name;
  bool first_ends_first;
};

void PrintTo(const TwoRevlistsCase& c, std::ostream* os) { *os << c.name; }

class TwoRevlists : public testing::TestWithParam<TwoRevlistsCase> {
 protected:
  void SetUp() override {
    if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
    ASSERT_NE(mkdtemp(directory_), nullptr);
  }
  void TearDown() override {
    for (const char* name : {"first", "second"}) std::remove(path(name).c_str());
    rmdir(directory_);
  }

  [[nodiscard]] std::string directory() const { return directory_; }

  // Whether both revlists have come to their wait; their pids then.
  bool both_waiting(pid_t& first, pid_t& second) const {
    first = revlist_waiting(path("first"));
    second = revlist_waiting(path("second"));
    return first > 0 && second > 0;
  }

 private:
  [[nodiscard]] std::string path(const char* name) const {
    return std::string(directory_) + "/" + name;
  }

  char directory_[32] = "/tmp/revlist-two-XXXXXX";
};

// `revlist >/dev/null | (sleep 0.4; exec revlist </dev/tty >/dev/null)`:
// the second takes the first's raw mode for the terminal's settings. Each
// puts back only its own raw mode, so the terminal stays raw while either
// waits, and both leave it as it was before them, whichever ends first.
TEST_P(TwoRevlists, LeaveTheTerminalAsItWasBeforeBoth) {
  Start start;
  start.shell_command = two_revlists(directory());
  TerminalRun run(start);
  pid_t first = -1;
  pid_t second = -1;
  ASSERT_TRUE(run.started() && both_waiting(first, second));

  const termios raw = run.settings();
  kill(GetParam().first_ends_first ? first : second, SIGTERM);
  std::this_thread::sleep_for(milliseconds(200));
  if (!GetParam().first_ends_first) {
    EXPECT_TRUE(same_settings(run.settings(), raw)) << "the first's raw mode undone";
  }
  run.type("x\r");  // a key in either mode, for the other one
  EXPECT_NE(run.wait_for_end(), -1);
  EXPECT_TRUE(run.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(Jobs, TwoRevlists,
                         testing::Values(TwoRevlistsCase{"FirstEndsFirst", true},
                                         TwoRevlistsCase{"SecondEndsFirst", false}),
                         case_name<TwoRevlistsCase>);

// The processor time a process has used so far, as /proc shows it.
milliseconds cpu_time_of(pid_t pid) {
  std::string line;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;  // state to cmajflt
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

// `revlist &` in a script that then ends: revlist is in a background process
// group that no shell will continue, where the system drops every stop. It
// waits for its key without spinning, and leaves the terminal alone.
TEST(OrphanedInTheBackground, WaitsWithoutSpinning) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  char directory[] = "/tmp/revlist-orphan-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string pid_path = std::string(directory) + "/pid";
  Start start;
  start.background = true;
  start.shell_command =
      "(sleep 0.3; exec $REVLIST_EMULATOR \"$REVLIST\" </dev/tty >/dev/null) & echo $! >" +
      pid_path;
  TerminalRun run(start);
  EXPECT_NE(run.wait_for_end(), -1);
  const pid_t pid = revlist_waiting(pid_path);
  std::this_thread::sleep_for(milliseconds(500));
  const milliseconds used = pid > 0 ? cpu_time_of(pid) : milliseconds(0);
  if (pid > 0) kill(pid, SIGKILL);
  std::remove(pid_path.c_str());
  rmdir(directory);
  ASSERT_GT(pid, 0) << "did not come to its wait";
  EXPECT_LT(used, milliseconds(300)) << "spun in the wait";
  EXPECT_TRUE(run.settings_as_before());
}

// Whether the process `pid` ends within 30 s, as /proc shows it: gone, or a
// zombie that its new parent has yet to reap. One that does not is killed.
bool ends_by_itself(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string line;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
    if (line.empty() || line.find("(" + process_name() + ") Z") != std::string::npos) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  kill(pid, SIGKILL);
  return false;
}

// A file for a shell command to write a pid into, in a folder of its own.
class PidFile {
 public:
  PidFile() : made_(mkdtemp(directory_) != nullptr) {}
  ~PidFile() {
    std::remove(path().c_str());
    rmdir(directory_);
  }
  PidFile(const PidFile&) = delete;
  PidFile& operator=(const PidFile&) = delete;

  [[nodiscard]] bool made() const { return made_; }
  [[nodiscard]] std::string path() const { return std::string(directory_) + "/pid"; }

 private:
  char directory_[32] = "/tmp/revlist-orphan-XXXXXX";
  bool made_;
};

// Run straight from a terminal window (`xterm -e revlist`, `ssh -t host
// revlist`), revlist is in the foreground in a process group that no shell
// controls, where the system drops every stop: a `kill -TSTP` puts the
// terminal back for a stop that never comes, and raw mode starts again, so
// that the key still ends the wait unseen.
TEST(OrphanedInTheForeground, KeepsRawModeThroughADroppedStop) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  const PidFile pid_file;
  Start start;
  // The shell ends at once, and leaves revlist with the terminal.
  start.shell_command =
      "exec $REVLIST_EMULATOR \"$REVLIST\" </dev/tty & echo $! >" + pid_file.path();
  TerminalRun run(start);
  const pid_t pid = pid_file.made() && run.wait_for_end() != -1 && run.waiting_for_key()
                        ? revlist_waiting(pid_file.path())
                        : -1;
  ASSERT_GT(pid, 0) << "did not come to its wait";

  kill(pid, SIGTSTP);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(run.settings().c_lflag & (ECHO | ICANON), 0U) << "left in line mode";
  run.type("x");
  EXPECT_TRUE(ends_by_itself(pid)) << "the key did not end the wait";
  EXPECT_TRUE(run.settings_as_before());
}

struct NoPollCase {
  const char* name;
  bool non_blocking;  // the terminal left with O_NONBLOCK, where a wrong wait spins
};

void PrintTo(const NoPollCase& c, std::ostream* os) { *os << c.name; }

class WithoutPollOnTerminals : public testing::TestWithParam<NoPollCase> {};

// As on macOS, whose poll answers POLLNVAL for a terminal device, with
// standard input reopened from /dev/tty as `exec </dev/tty` does: the wait
// sleeps until the key, and one key ends it.
TEST_P(WithoutPollOnTerminals, OneKeyEndsTheRunWithoutSpinning) {
  Start start;
  start.input_from_tty = true;
  start.non_blocking = GetParam().non_blocking;
  // A sanitizer's runtime would otherwise refuse a library ahead of it.
  start.env = {std::string("LD_PRELOAD=") + POLL_WITHOUT_TERMINALS_PATH,
               "ASAN_OPTIONS=verify_asan_link_order=0"};
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  EXPECT_FALSE(run.ends_within(milliseconds(500))) << "did not wait";
  run.type_apart({"\x1B", "[A"}, kPauseWithinKey);
  expect_ended_with_zero(run);
  EXPECT_LT(run.cpu_time(), milliseconds(300)) << "spun in the wait";
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

// The same for standard output: a terminal whose reader is slower than
// revlist is waited on, not polled in a spin.
TEST(WithoutPollOnTerminals, FullOutputIsWaitedOnWithoutSpinning) {
  Start start;
  start.non_blocking = true;
  start.output_full = true;
  start.env = {std::string("LD_PRELOAD=") + POLL_WITHOUT_TERMINALS_PATH,
               "ASAN_OPTIONS=verify_asan_link_order=0"};
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  std::this_thread::sleep_for(milliseconds(500));  // what a spin would take of the processor
  const std::string transcript = screen_transcript("C.UTF-8");
  const std::string shown = run.screen(std::chrono::seconds(30), transcript);
  ASSERT_GE(shown.size(), transcript.size());
  EXPECT_EQ(shown.substr(shown.size() - transcript.size()), transcript);
  EXPECT_EQ(shown.find_first_not_of('.'), shown.size() - transcript.size()) << "the filler";
  ASSERT_TRUE(run.waiting_for_key());
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_LT(run.cpu_time(), milliseconds(300)) << "spun on the full output";
}

INSTANTIATE_TEST_SUITE_P(Terminals, WithoutPollOnTerminals,
                         testing::Values(NoPollCase{"Blocking", false},
                                         NoPollCase{"NonBlocking", true}),
                         case_name<NoPollCase>);

}  // namespace
