// The built program in a pseudo-terminal, as a user at a terminal sees it:
// the wait for a key, and the terminal it leaves behind, alone and shared
// with a shell and other programs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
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

// No single gap after a key's first byte keeps a key whose bytes come this
// far apart, as over a slow link, and leaves the shell the next key typed
// kQuickNextKey after it: only reading the key to its end does both.
constexpr milliseconds kSlowLinkPause{75};
constexpr milliseconds kQuickNextKey{55};

// How far behind its first piece the rest of a plain paste comes over ssh
// or a slow link: 5 to 15 ms.
constexpr milliseconds kPasteRestAfter{10};

// A parameterised test's name: its case's own.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// How revlist starts with the system calls that terminal_faults fakes:
// `fault` as REVLIST_FAULT takes it.
Start with_fault(const std::string& fault) {
  Start start;
  start.env = {std::string("LD_PRELOAD=") + TERMINAL_FAULTS_PATH,
               "ASAN_OPTIONS=verify_asan_link_order=0", "REVLIST_FAULT=" + fault};
  return start;
}

struct KeyCase {
  const char* name;
  std::vector<std::string> pieces;       // typed one write each, kPauseWithinKey apart
  tcflag_t input_flags = 0;              // set on the terminal beforehand
  bool non_blocking = false;             // the terminal left with O_NONBLOCK
  bool own_session = false;              // the terminal not its controlling one, as under setsid
  milliseconds pause = kPauseWithinKey;  // between the pieces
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
    // Its rest a little later: still the key's, though it ends no key.
    {"PasteWhoseRestComesLater", {"x", "touch FILE\r"}, 0, false, false, kPasteRestAfter},
    // Settings that would drop or alter key bytes are off during the wait.
    {"EnterWithIgncr", {"\r"}, IGNCR},
    {"CyrillicLetterWithIstrip", {"\xD0\x96"}, ISTRIP},  // Ж
    {"CyrillicLetterApartWithIstrip", {"\xD0", "\x96"}, ISTRIP},
    {"NonBlockingTerminal", {"x"}, 0, true},
    // No job control stops a change to a terminal that is not the
    // controlling one, nor is a shell there to set it: raw mode all the same.
    {"WithoutControllingTerminal", {"x"}, 0, false, true},
    {"ArrowUpApart", {"\x1B", "[A"}},
    {"CyrillicLetterApart", {"\xD0", "\x96"}},
    {"BracketedPasteWithAPause", {"\x1B[200~xtouch", " FILE\r\x1B[201~"}},
    {"ArrowUpOverASlowLink", {"\x1B", "[A"}, 0, false, false, kSlowLinkPause},
    {"CyrillicLetterOverASlowLink", {"\xD0", "\x96"}, 0, false, false, kSlowLinkPause},
    // Keys in the shape of a report end the wait as keys: kitty's CSI-u,
    // modifyOtherKeys, and Shift-F3, which looks like a cursor report.
    {"KittyLetter", {"\x1B[97u"}},
    {"ModifyOtherKeysCtrlA", {"\x1B[27;5;97~"}},
    {"ShiftF3", {"\x1B[1;2R"}},
    // A report glued to a key ends the wait at the key, in either order.
    {"LetterAfterAFocusReport", {"\x1B[Ix"}},
    {"LetterBeforeAMouseReport", {"x\x1B[<0;12;5M"}},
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

  run.type_apart(c.pieces, c.pause);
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
  // The next key, after revlist has read the first: as quickly as a user
  // types it, too late to be part of the first, whatever the locale.
  milliseconds next_key_after{80};
};

const NextKeyCase kNextKeyCases[] = {
    {"Letter", "C.UTF-8", {"x"}},
    {"ArrowUpApart", "C.UTF-8", {"\x1B", "[A"}},
    {"CyrillicLetterApart", "C.UTF-8", {"\xD0", "\x96"}},
    {"CyrillicLetterInKoi8r", "ru_RU.KOI8-R", {"\xD7"}},  // в, a lead byte in UTF-8
    {"LetterThenTypingAtOnce", "C.UTF-8", {"x"}, kQuickNextKey},
    // A Hebrew letter, which CP1255's decoder holds back for a point that
    // may follow, is whole as it comes.
    {"HebrewLetterInCp1255", "yi_US.CP1255", {"\xF4"}, kQuickNextKey},
    {"RxvtShiftDelete", "C.UTF-8", {"\x1B[3$"}, kQuickNextKey},
    {"FocusReportThenLetter", "C.UTF-8", {"\x1B[O", "x"}},
};

void PrintTo(const NextKeyCase& c, std::ostream* os) { *os << c.name; }

class KeyAfterTheWait : public testing::TestWithParam<NextKeyCase> {};

// start_and_reach_the_wait in any locale: one whose codeset lacks the
// labels' letters shows each as '?', and the letters' line ends the run.
void reach_the_wait_in(TerminalRun& run, const std::string& locale) {
  try {
    screen_transcript(locale);
  } catch (const std::runtime_error&) {
    ASSERT_TRUE(run.started());
    EXPECT_NE(run.screen(std::chrono::seconds(30), "JIHGFEDCBA").find("JIHGFEDCBA"),
              std::string::npos);
    ASSERT_TRUE(run.waiting_for_key());
    return;
  }
  start_and_reach_the_wait(run, locale);
}

TEST_P(KeyAfterTheWait, IsLeftForTheShell) {
  const NextKeyCase& c = GetParam();
  if (std::string(c.locale) != "C.UTF-8" && !has_locale(c.locale)) {
    GTEST_SKIP() << c.locale << " is not installed (localedef can make it)";
  }
  Start start;
  start.locale = c.locale;
  TerminalRun run(start);
  reach_the_wait_in(run, c.locale);
  run.type_apart(c.key, kPauseWithinKey);
  ASSERT_TRUE(run.typing_read());
  std::this_thread::sleep_for(c.next_key_after);
  run.type("y");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "y");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAfterTheWait, testing::ValuesIn(kNextKeyCases),
                         case_name<NextKeyCase>);

struct ReportCase {
  const char* name;
  std::vector<std::string> pieces;       // typed one write each, `pause` apart
  milliseconds pause = kPauseWithinKey;  // within the pause that ends a key
};

// What a terminal sends by itself where another program left its modes on:
// focus reporting, the mouse, late answers to that program's queries.
const ReportCase kReportCases[] = {
    {"FocusOutAndIn", {"\x1B[O", "\x1B[I"}, milliseconds(150)},
    // A click, its release following as a hand makes it.
    {"X10Click", {"\x1B[M !!", "\x1B[M#!!"}, milliseconds(150)},
    {"SgrClick", {"\x1B[<0;12;5M", "\x1B[<0;12;5m"}, milliseconds(150)},
    {"SgrMoves", {"\x1B[<35;12;5M\x1B[<35;13;5M\x1B[<35;14;6M"}},
    {"UrxvtWheel", {"\x1B[96;12;5M"}},
    {"Utf8MouseMove", {"\x1B[MC\xC4\x80!"}},
    {"CursorReport", {"\x1B[12;5R"}},
    {"DeviceAttributes", {"\x1B[?62;22c\x1B[>41;354;0c"}},
    {"ModeReport", {"\x1B[?2004;2$y"}},
    {"KittyFlags", {"\x1B[?1u"}},
    // Control strings whose rest comes in a second read.
    {"OscApart", {"\x1B]11;rgb:0000/", "0000/0000\x07"}},
    {"OscApartWithinSt", {"\x1B]11;rgb:0000/0000/0000\x1B", "\\"}},
    {"DcsApart", {"\x1BP1$r", "0m\x1B\\"}},
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportAtTheWait : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportAtTheWait, LeavesTheWaitOnAndNothingForTheShell) {
  const ReportCase& c = GetParam();
  TerminalRun run;
  start_and_reach_the_wait(run);
  run.type_apart(c.pieces, c.pause);
  ASSERT_TRUE(run.typing_read());
  EXPECT_FALSE(run.ends_within(milliseconds(500))) << "a report ended the wait";
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_LT(run.cpu_time(), milliseconds(300)) << "spun in the wait";
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportAtTheWait, testing::ValuesIn(kReportCases),
                         case_name<ReportCase>);

struct SignalCase {
  const char* name;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Every signal whose default action ends the process and that comes from
// outside, as far as this system has them.
const SignalCase kEndingSignals[] = {
    {"Int", SIGINT},       {"Term", SIGTERM}, {"Hup", SIGHUP},   {"Quit", SIGQUIT},
    {"Alrm", SIGALRM},     {"Usr1", SIGUSR1}, {"Usr2", SIGUSR2}, {"Prof", SIGPROF},
    {"Vtalrm", SIGVTALRM}, {"Xcpu", SIGXCPU}, {"Abrt", SIGABRT},
#ifdef SIGRTMIN
    {"Rtmin", SIGRTMIN},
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
  expect_ended_by(run, GetParam().signal_number);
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
  int stops = 1;               // each after `fg`
};

const JobCase kJobCases[] = {
    {"Tstp", SIGTSTP, false},         {"Ttin", SIGTTIN, false},
    {"Ttou", SIGTTOU, false},         {"StartedInBackground", SIGTTOU, true},
    {"TstpTwice", SIGTSTP, false, 2},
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

// Brought back with `fg`, and stopped again as in the wait.
void stop_again(TerminalRun& run, const JobCase& c) {
  run.continue_in_foreground();
  ASSERT_TRUE(run.waiting_for_key());
  run.send_signal(c.stop_signal);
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
  for (int stop = 1; stop <= c.stops; ++stop) {
    if (stop > 1) {
      ASSERT_NO_FATAL_FAILURE(stop_again(run, c));
    }
    const int stopped = run.wait_for_stop();
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
    EXPECT_EQ(WSTOPSIG(stopped), c.stop_signal);
    EXPECT_TRUE(run.settings_as_before()) << "while stopped, stop " << stop;
  }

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
  int ignored_signal = 0;
};

void PrintTo(const BackgroundStopCase& c, std::ostream* os) { *os << c.name; }

class ContinuedInTheBackground : public testing::TestWithParam<BackgroundStopCase> {};

// `kill -STOP`, then `bg` at a shell whose line editor has put its own
// settings: revlist stops again, from the background, with the shell's
// settings untouched, and waits for the key once brought to the foreground.
TEST_P(ContinuedInTheBackground, LeavesTheShellsSettingsAndWaitsForTheForeground) {
  Start start;
  start.ignored_signal = GetParam().ignored_signal;
  TerminalRun run(start);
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

INSTANTIATE_TEST_SUITE_P(
    Jobs, ContinuedInTheBackground,
    testing::Values(BackgroundStopCase{"Stop", SIGSTOP}, BackgroundStopCase{"Tstp", SIGTSTP},
                    // No word of the continue comes.
                    BackgroundStopCase{"TstpWithSigcontIgnored", SIGTSTP, SIGCONT}),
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
  expect_ended_by(run, GetParam().signal_number);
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
  expect_ended_by(run, SIGTERM);
  EXPECT_TRUE(same_settings(run.settings(), foregrounds)) << "changed from the background";
}

INSTANTIATE_TEST_SUITE_P(Jobs, KilledInTheBackground,
                         testing::Values(ForegroundCase{"SameRawMode", false},
                                         ForegroundCase{"RawModeOfItsOwn", true}),
                         case_name<ForegroundCase>);

struct WithoutSelfStopCase {
  const char* name;
  int ignored_signal;
  int blocked_signal;
};

void PrintTo(const WithoutSelfStopCase& c, std::ostream* os) { *os << c.name; }

class BackgroundWithoutTtou : public testing::TestWithParam<WithoutSelfStopCase> {};

// `(trap '' TTOU; exec revlist) &`, or a launcher that blocks SIGTTOU: the
// terminal would not stop revlist for a change, and nor does revlist stop
// itself. It waits without raw mode, leaving the terminal as it is, until
// the terminal stops it with SIGTTIN for a read, as any background reader;
// `fg` then brings it to its wait in raw mode, and a key ends it.
TEST_P(BackgroundWithoutTtou, WaitsAsABackgroundReaderAndLeavesTheTerminal) {
  Start start;
  start.background = true;
  start.ignored_signal = GetParam().ignored_signal;
  start.blocked_signal = GetParam().blocked_signal;
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  const std::string transcript = screen_transcript("C.UTF-8");
  EXPECT_EQ(run.screen(std::chrono::seconds(30), transcript), transcript);
  EXPECT_FALSE(run.stops_or_ends_within(milliseconds(500))) << "stopped itself, or ended";
  EXPECT_TRUE(run.settings_as_before()) << "changed from the background";

  run.type("x\r");  // a line, which the terminal in line mode gives to a reader
  const int stopped = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
  EXPECT_EQ(WSTOPSIG(stopped), SIGTTIN);
  EXPECT_TRUE(run.settings_as_before()) << "changed from the background";
  run.continue_in_foreground();  // where it reads the line typed before as its key
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
  EXPECT_EQ(run.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(Jobs, BackgroundWithoutTtou,
                         testing::Values(WithoutSelfStopCase{"TtouIgnored", SIGTTOU, 0},
                                         WithoutSelfStopCase{"TtouBlocked", 0, SIGTTOU}),
                         case_name<WithoutSelfStopCase>);

// Under qemu's user mode tcgetsid answers a session that is not the
// terminal's: revlist started in the background stops for the terminal all
// the same, and changes nothing, whatever that answer.
TEST(StartedInTheBackground, StopsWhateverTcgetsidAnswers) {
  Start start = with_fault("session-unanswered");
  start.background = true;
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  const int stopped = run.wait_for_stop();
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
  EXPECT_EQ(WSTOPSIG(stopped), SIGTTOU);
  EXPECT_TRUE(run.settings_as_before()) << "changed from the background";
  ASSERT_NO_FATAL_FAILURE(end_in_the_foreground(run));
}

struct HangUpCase {
  const char* name;
  bool leads_session;  // run straight by a terminal window or `ssh -t`, not by a shell
  int ignored_signal = 0;
  int blocked_signal = 0;
  const char* fault = nullptr;  // as terminal_faults takes it in REVLIST_FAULT
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class HangUpAtTheWait : public testing::TestWithParam<HangUpCase> {};

// The terminal's window closed, or its ssh link dropped, during the wait.
TEST_P(HangUpAtTheWait, EndsItBySighupOrAsTheEndOfInput) {
  const HangUpCase& c = GetParam();
  Start start = c.fault != nullptr ? with_fault(c.fault) : Start();
  start.leads_session = c.leads_session;
  start.ignored_signal = c.ignored_signal;
  start.blocked_signal = c.blocked_signal;
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  run.hang_up();
  if (c.ignored_signal == SIGHUP || c.blocked_signal == SIGHUP) {
    // The end of input: status 0, with nothing to report to a terminal
    // that is gone.
    expect_ended_with_zero(run);
  } else {
    expect_ended_by(run, SIGHUP);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HangUpAtTheWait,
    testing::Values(HangUpCase{"UnderAShell", false}, HangUpCase{"LeadingItsSession", true},
                    HangUpCase{"UnderAShellWithSighupIgnored", false, SIGHUP},
                    HangUpCase{"LeadingItsSessionWithSighupIgnored", true, SIGHUP},
                    HangUpCase{"LeadingItsSessionWithSighupBlocked", true, 0, SIGHUP},
                    // The read ends a moment before the terminal hangs up.
                    HangUpCase{"HungUpLate", true, 0, 0, "hang-up-late"},
                    HangUpCase{"HungUpLateWithSighupIgnored", true, SIGHUP, 0, "hang-up-late"}),
    case_name<HangUpCase>);

class HangUpAtRawMode : public testing::TestWithParam<HangUpCase> {};

// The terminal hung up just as raw mode went on, between the change and
// the look at the settings that follows it: the hang-up's end, as at the
// wait, and no failure said to a terminal that is gone.
TEST_P(HangUpAtRawMode, EndsItBySighupOrAsTheEndOfInput) {
  const HangUpCase& c = GetParam();
  Start start = with_fault("hung-up-in-raw-mode");
  start.ignored_signal = c.ignored_signal;
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  if (c.ignored_signal == SIGHUP) {
    expect_ended_with_zero(run);
  } else {
    expect_ended_by(run, SIGHUP);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUpAtRawMode,
                         testing::Values(HangUpCase{"UnderAShell", false},
                                         HangUpCase{"UnderAShellWithSighupIgnored", false, SIGHUP}),
                         case_name<HangUpCase>);

struct OtherSttyCase {
  const char* name;
  void (*change)(termios&);  // what `stty -F` from another shell does, during the wait
  bool changes_raw_mode;     // a setting that revlist changed too
  bool continued = false;    // a SIGCONT comes after the change
};

void PrintTo(const OtherSttyCase& c, std::ostream* os) { *os << c.name; }

const OtherSttyCase kOtherSttyCases[] = {
    {"Erase", [](termios& t) { t.c_cc[VERASE] = 0x08; }, false},
    {"Ixany", [](termios& t) { t.c_iflag |= IXANY; }, false},
    {"EraseThenContinue", [](termios& t) { t.c_cc[VERASE] = 0x08; }, false, true},
    {"Echo", [](termios& t) { t.c_lflag |= ECHO; }, true},
    // A line editor's raw mode keeps the signal keys, and CR read as NL.
    {"LineEditor",
     [](termios& t) {
       t.c_lflag |= ISIG;
       t.c_iflag |= ICRNL;
       t.c_cc[VQUIT] = 0x1F;
     },
     true},
};

class OtherSttyAtTheWait : public testing::TestWithParam<OtherSttyCase> {};

// Another program changes the terminal's settings during the wait. Where
// every setting that revlist changed still holds revlist's value, the key
// puts those back and leaves the other program's change; where it changed
// one of them, the settings are its own, and stay as it put them.
TEST_P(OtherSttyAtTheWait, IsKeptAndRevlistsOwnPutBackOnlyWhereTheyHold) {
  const OtherSttyCase& c = GetParam();
  TerminalRun run;
  start_and_reach_the_wait(run);
  // Past the read of its raw mode, which follows the change to it.
  EXPECT_FALSE(run.ends_within(milliseconds(200))) << "did not wait";
  termios changed = run.settings();
  c.change(changed);
  run.put_settings(changed);
  const termios others = run.settings();
  if (c.continued) {
    run.send_signal(SIGCONT);
    std::this_thread::sleep_for(milliseconds(100));
  }
  run.type("x");
  expect_ended_with_zero(run);
  if (c.changes_raw_mode) {
    EXPECT_TRUE(same_settings(run.settings(), others)) << "the other program's settings undone";
  } else {
    // The settings from before, with the other program's change.
    termios expected = run.settings_before();
    c.change(expected);
    EXPECT_TRUE(same_settings(run.settings(), expected)) << "left raw, or the change undone";
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, OtherSttyAtTheWait, testing::ValuesIn(kOtherSttyCases),
                         case_name<OtherSttyCase>);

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

// A folder of its own for the files that a shell command writes (pids),
// removed with all in it.
class ScratchFolder {
 public:
  ScratchFolder() : made_(mkdtemp(directory_) != nullptr) {}
  ~ScratchFolder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(directory_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] bool made() const { return made_; }
  [[nodiscard]] std::string path() const { return directory_; }
  [[nodiscard]] std::string path(const char* name) const {
    return std::string(directory_) + "/" + name;
  }

 private:
  char directory_[32] = "/tmp/revlist-test-XXXXXX";
  bool made_;
};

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
    ASSERT_TRUE(folder_.made());
  }

  [[nodiscard]] std::string directory() const { return folder_.path(); }

  // Whether both revlists have come to their wait; their pids then.
  bool both_waiting(pid_t& first, pid_t& second) const {
    first = revlist_waiting(folder_.path("first"));
    second = revlist_waiting(folder_.path("second"));
    return first > 0 && second > 0;
  }

 private:
  ScratchFolder folder_;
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
  const ScratchFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string pid_path = folder.path("pid");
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

// Run straight from a terminal window (`xterm -e revlist`, `ssh -t host
// revlist`), revlist is in the foreground in a process group that no shell
// controls, where the system drops every stop: a `kill -TSTP` puts the
// terminal back for a stop that never comes, and raw mode starts again, so
// that the key still ends the wait unseen.
TEST(OrphanedInTheForeground, KeepsRawModeThroughADroppedStop) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  const ScratchFolder folder;
  Start start;
  // The shell ends at once, and leaves revlist with the terminal.
  start.shell_command =
      "exec $REVLIST_EMULATOR \"$REVLIST\" </dev/tty & echo $! >" + folder.path("pid");
  TerminalRun run(start);
  const pid_t pid = folder.made() && run.wait_for_end() != -1 && run.waiting_for_key()
                        ? revlist_waiting(folder.path("pid"))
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

struct FaultCase {
  const char* name;
  const char* fault;  // as terminal_faults takes it in REVLIST_FAULT
  const char* key;    // typed once revlist waits
  std::string message;
  bool shows_transcript;
  bool puts_terminal_back;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// A system that fails revlist's output, its terminal or its input: the run
// still waits for the key, then says what failed, on standard error, and
// ends with status 1; it never spins, and never reports success over a
// terminal it could not put back.
const FaultCase kFaultCases[] = {
    {"WriteTakesNothing", "write-takes-nothing", "x",
     "revlist: cannot write to standard output: no bytes were written", false, true},
    // In line mode the key is read once it ends a line.
    {"RawModeRefused", "raw-mode-refused", "x\r",
     "revlist: cannot put the terminal into raw mode: Input/output error", true, true},
    {"SettingsUnreadableInRawMode", "settings-unreadable", "x",
     "revlist: cannot read the terminal's settings: Input/output error", true, true},
    {"RestoreRefused", "restore-refused", "x",
     "revlist: cannot put the terminal back: Input/output error", true, false},
    {"ReadFails", "read-fails", "x", "revlist: cannot read standard input: Input/output error",
     true, true},
    // The first failure is the one said: the rest follow from it.
    {"ReadFailsAndRestoreRefused", "read-fails,restore-refused", "x",
     "revlist: cannot read standard input: Input/output error", true, false},
    // After the key's first byte, the wait for the rest.
    {"WaitFails", "wait-fails", "x", "revlist: cannot wait for standard input: Invalid argument",
     true, true},
};

class FaultAtTheWait : public testing::TestWithParam<FaultCase> {};

// Starts revlist with the fault `c` names, and waits until it waits, with
// nothing said yet.
void start_with_fault(TerminalRun& run, const FaultCase& c) {
  ASSERT_TRUE(run.started());
  if (c.shows_transcript) {
    const std::string transcript = screen_transcript("C.UTF-8");
    EXPECT_EQ(run.screen(std::chrono::seconds(30), transcript), transcript);
  }
  EXPECT_FALSE(run.ends_within(milliseconds(300))) << "did not wait";
  EXPECT_EQ(run.screen(milliseconds(0)).find("revlist:"), std::string::npos)
      << "reported before the key";
}

TEST_P(FaultAtTheWait, IsReportedAfterTheKeyWithStatusOne) {
  const FaultCase& c = GetParam();
  TerminalRun run(with_fault(c.fault));
  ASSERT_NO_FATAL_FAILURE(start_with_fault(run, c));

  run.type(c.key);
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string shown = run.screen(std::chrono::seconds(5), c.message + "\r\n");
  EXPECT_NE(shown.find(c.message + "\r\n"), std::string::npos) << shown;
  EXPECT_EQ(run.settings_as_before(), c.puts_terminal_back);
  EXPECT_LT(run.cpu_time(), milliseconds(300)) << "spun";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultAtTheWait, testing::ValuesIn(kFaultCases),
                         case_name<FaultCase>);

// Another reader of the terminal took the byte that woke the wait, and
// revlist's read blocks: a signal ends it there too.
TEST(SignalAtTheWait, EndsAReadThatAnotherReaderLeftWaiting) {
  TerminalRun run(with_fault("byte-taken"));
  start_and_reach_the_wait(run);
  run.type("x");
  EXPECT_FALSE(run.ends_within(milliseconds(200))) << "the byte was not taken";
  run.send_signal(SIGTERM);
  expect_ended_by(run, SIGTERM);
  EXPECT_TRUE(run.settings_as_before());
}

// A signal that comes with the key's last byte still ends revlist by
// that signal.
TEST(SignalAtTheWait, ThatComesWithTheKeyStillEndsIt) {
  TerminalRun run(with_fault("signal-with-byte"));
  start_and_reach_the_wait(run);
  run.type("x");
  expect_ended_by(run, SIGTERM);
  EXPECT_TRUE(run.settings_as_before());
}

// `kill -CONT` with no stop before it: raw mode is on already, and the
// settings that the key puts back are still those from before the wait.
TEST(SignalAtTheWait, AContinueWithoutAStopChangesNothing) {
  TerminalRun run;
  start_and_reach_the_wait(run);
  run.send_signal(SIGCONT);
  std::this_thread::sleep_for(milliseconds(100));
  run.type("x");
  expect_ended_with_zero(run);
  EXPECT_TRUE(run.settings_as_before());
}

// A write that a signal interrupted before it wrote anything is made again.
TEST(OutputAtTheWait, AnInterruptedWriteIsMadeAgain) {
  TerminalRun run(with_fault("write-interrupted"));
  start_and_reach_the_wait(run);
  run.type("x");
  expect_ended_with_zero(run);
}

// A write that takes only part of a line is followed by one of the rest:
// the whole transcript shows.
TEST(OutputAtTheWait, AWriteThatTakesPartIsFollowedByTheRest) {
  TerminalRun run(with_fault("write-takes-part"));
  start_and_reach_the_wait(run);
  run.type("x");
  expect_ended_with_zero(run);
}

// After the wait every signal has its old action back: one that comes
// while revlist says what failed, on a terminal whose output is suspended
// (Ctrl-S), ends it as it ends any program.
TEST(SignalAfterTheWait, TakesItsOldAction) {
  TerminalRun run(with_fault("read-fails"));
  start_and_reach_the_wait(run);
  run.suspend_output(true);
  run.type("x");
  std::this_thread::sleep_for(milliseconds(300));  // revlist blocked in its message
  run.send_signal(SIGTERM);
  expect_ended_by(run, SIGTERM);
  run.suspend_output(false);
  EXPECT_TRUE(run.settings_as_before());
}

// Standard input a pipe: one byte ends the wait, and what follows it is left
// for the next reader, as the same command with `read -n 1` would leave it.
TEST(InputAtTheWait, OneByteOfAPipeEndsItAndTheRestIsLeft) {
  Start start;
  start.shell_command = "printf xrest | { $REVLIST_EMULATOR \"$REVLIST\" >/dev/null; cat; }";
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  expect_ended_with_zero(run);
  EXPECT_EQ(run.screen(milliseconds(200)), "rest");
}

// `revlist </`: an input that is there but cannot be read is reported
// after the wait, as cat reports it, unlike the end of input.
TEST(InputAtTheWait, ADirectoryIsReportedAfterTheTranscript) {
  Start start;
  start.shell_command = "exec $REVLIST_EMULATOR \"$REVLIST\" </";
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(
      run.screen(std::chrono::seconds(5), "directory\r\n"),
      screen_transcript("C.UTF-8") + "revlist: cannot read standard input: Is a directory\r\n");
  EXPECT_TRUE(run.settings_as_before());
}

// `revlist </dev/ptmx`: a pseudo-terminal's master has no foreground process
// group (tcgetpgrp says 0), which is not the background: revlist in the
// foreground does not stop itself. Nothing can type into it; a signal
// ends it.
TEST(InputAtTheWait, APseudoTerminalsMasterDoesNotStopIt) {
  Start start;
  start.shell_command = "exec $REVLIST_EMULATOR \"$REVLIST\" </dev/ptmx";
  TerminalRun run(start);
  ASSERT_TRUE(run.started());
  const std::string transcript = screen_transcript("C.UTF-8");
  EXPECT_EQ(run.screen(std::chrono::seconds(30), transcript), transcript);
  EXPECT_FALSE(run.stops_or_ends_within(milliseconds(500))) << "stopped itself, or ended";
  run.send_signal(SIGTERM);
  expect_ended_by(run, SIGTERM);
  EXPECT_TRUE(run.settings_as_before());
}

// Whether the command `argv` runs and ends with status 0.
bool succeeds(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

struct DamagedLocaleCase {
  const char* name;
  const char* damaged;  // what is cut short: "folder" (LOCPATH's), "archive", or nothing
  std::string message;  // after "cannot load the locale ru_RU.KOI8-R: ", with FOLDER for the folder
};

void PrintTo(const DamagedLocaleCase& c, std::ostream* os) { *os << c.name; }

class DamagedLocale : public testing::TestWithParam<DamagedLocaleCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }
  [[nodiscard]] const ScratchFolder& folder() const { return folder_; }

 private:
  ScratchFolder folder_;
};

// The start of glibc's locale archive, which lists its locales but holds
// none of them; garbage where there is no archive.
void write_cut_archive(const std::string& path) {
  std::ifstream archive("/usr/lib/locale/locale-archive", std::ios::binary);
  std::string start(4096, 'x');
  archive.read(start.data(), static_cast<std::streamsize>(start.size()));
  std::ofstream(path, std::ios::binary) << start;
}

// LC_ALL=ru_RU.KOI8-R, where the locale is there but cannot be loaded: in
// a damaged locale folder that LOCPATH names, or a damaged locale archive
// (cut short, as a full disk leaves it during locale-gen). The labels come
// in UTF-8, and after the key revlist says why, with status 1. A folder
// that does not hold the locale is no failure.
// How revlist starts for the case `c`, with the locale's folder or archive
// damaged in `folder`; `message` gets the folder's path in place of FOLDER.
Start start_with_damage(const DamagedLocaleCase& c, const ScratchFolder& folder,
                        std::string& message) {
  Start start;
  start.locale = "ru_RU.KOI8-R";
  if (std::string(c.damaged) == "archive") {
    write_cut_archive(folder.path("archive"));
    // The archive as revlist sees it, and under emulation the target's,
    // which qemu -L looks in first.
    std::string archives = "/usr/lib/locale/locale-archive";
    const std::vector<std::string> words = emulator_command();
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i] == "-L") archives += " " + words[i + 1] + "/usr/lib/locale/locale-archive";
    }
    start.shell_command = "exec unshare --mount sh -c 'for a in " + archives +
                          "; do if [ -e $a ]; then mount --bind " + folder.path("archive") +
                          " $a || exit 125; fi; done; exec $REVLIST_EMULATOR \"$REVLIST\"'";
    return start;
  }
  const std::string locale_folder = folder.path("ru_RU.KOI8-R");
  if (std::string(c.damaged) == "folder") {
    std::filesystem::create_directory(locale_folder);
    std::ofstream(locale_folder + "/LC_CTYPE") << "not a locale";
  }
  // glibc's newlocale keeps its copy of LOCPATH when it fails, which
  // LeakSanitizer would report as revlist's.
  start.env = {"LOCPATH=" + folder.path(), "ASAN_OPTIONS=detect_leaks=0"};
  const std::size_t at = message.find("FOLDER");
  if (at != std::string::npos) message.replace(at, 6, locale_folder);
  return start;
}

// Why the locale archive cannot be damaged for revlist here; empty where
// it can.
std::string archive_cannot_be_damaged() {
  if (geteuid() != 0) return "unshare --mount, to damage the archive for revlist, needs root";
  if (!succeeds({"unshare", "--mount", "true"})) {
    return "unshare --mount does not run here (util-linux, and a mount namespace)";
  }
  return {};
}

// After the key: status 1 and `message` said, or where it is empty status 0
// and nothing said.
void expect_said_after_the_key(TerminalRun& run, const std::string& message) {
  run.type("x");
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), message.empty() ? 0 : 1);
  const std::string said =
      message.empty() ? "revlist:"
                      : "revlist: cannot load the locale ru_RU.KOI8-R: " + message + "\r\n";
  const bool shown =
      run.screen(message.empty() ? milliseconds(200) : milliseconds(5000), said).find(said) !=
      std::string::npos;
  EXPECT_EQ(shown, !message.empty()) << run.screen(milliseconds(0));
}

TEST_P(DamagedLocale, IsReportedAfterTheWaitWithStatusOne) {
  const DamagedLocaleCase& c = GetParam();
  if (std::string(c.damaged) == "archive") {
    const std::string reason = archive_cannot_be_damaged();
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
  std::string message = c.message;
  TerminalRun run(start_with_damage(c, folder(), message));
  start_and_reach_the_wait(run);  // in UTF-8
  EXPECT_FALSE(run.ends_within(milliseconds(200))) << "did not wait";
  EXPECT_EQ(run.screen(milliseconds(0)).find("revlist:"), std::string::npos)
      << "reported before the key";
  expect_said_after_the_key(run, message);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DamagedLocale,
    testing::Values(DamagedLocaleCase{"InTheFolderOfLocpath", "folder", "FOLDER is damaged"},
                    DamagedLocaleCase{"NotInTheFolderOfLocpath", "", ""},
                    DamagedLocaleCase{"InTheArchive", "archive",
                                      "/usr/lib/locale/locale-archive is damaged"}),
    case_name<DamagedLocaleCase>);

// The one child of `parent`, as /proc shows it; -1 if it has none within 30 s.
pid_t only_child_of(pid_t parent) {
  const std::string path =
      "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t child = -1;
    std::ifstream(path) >> child;
    if (child > 0) return child;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

class SignalToANamespacesFirstProcess : public testing::TestWithParam<SignalCase> {};

// `unshare --pid --fork revlist`, as `docker run -it IMAGE revlist` starts
// it: revlist is the first process of a PID namespace, which no signal ends
// by its default action. A signal from outside ends it all the same, with
// the terminal put back and the status a shell gives for that signal.
TEST_P(SignalToANamespacesFirstProcess, EndsItWithTheSignalsStatus) {
  if (geteuid() != 0) GTEST_SKIP() << "unshare --pid needs root";
  if (!succeeds({"unshare", "--pid", "--fork", "true"})) {
    GTEST_SKIP() << "unshare --pid --fork does not run here (util-linux, and a PID namespace)";
  }
  Start start;
  start.shell_command = "exec unshare --pid --fork $REVLIST_EMULATOR \"$REVLIST\"";
  TerminalRun run(start);
  start_and_reach_the_wait(run);
  const pid_t revlist = only_child_of(run.pid());
  ASSERT_GT(revlist, 0);
  kill(revlist, GetParam().signal_number);
  const int status = run.wait_for_end();  // unshare's, which ends as its child did
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal_number);
  EXPECT_TRUE(run.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalToANamespacesFirstProcess,
                         testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                         SignalCase{"Hup", SIGHUP}),
                         case_name<SignalCase>);

}  // namespace
