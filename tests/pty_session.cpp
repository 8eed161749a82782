#include "pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "child_process.h"
#include "iconv_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the suite runs in parallel, and under sanitizers.
constexpr std::chrono::seconds kDeadline{30};

// The shell's ends of its two pipes to the test.
struct ShellPipes {
  int commands;  // from the test: 'f', 'c' or 'b', a byte each
  int reports;   // to the test: the job's pid, then each change that waitpid sees
};

// The shell's child: the job in a process group of its own, which has the
// terminal unless it starts in the background.
[[noreturn]] void exec_as_job(int tty, const Start& start, char** argv, char** envp) {
  if (start.own_session) {
    setsid();  // the terminal stays its input, but is no longer its controlling terminal
  } else if (start.leads_session) {
    setsid();
    ioctl(tty, TIOCSCTTY, 0);  // which the shell left free
  } else {
    setpgid(0, 0);
    if (!start.background) tcsetpgrp(tty, getpid());
  }
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(number, SIG_DFL);
  if (start.ignored_signal != 0) signal(start.ignored_signal, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  if (start.blocked_signal != 0) sigaddset(&blocked, start.blocked_signal);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  if (start.non_blocking) fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) | O_NONBLOCK);
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(tty, fd) != fd) _exit(126);
  }
  if (start.input_from_tty) {
    const int reopened = open("/dev/tty", O_RDWR);
    if (reopened < 0 || dup2(reopened, STDIN_FILENO) != STDIN_FILENO) _exit(126);
  }
  for (int fd = 3; fd < 256; ++fd) close(fd);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Carries out one command of the test's. The descriptor and the pid are
// told apart by every test, which a mix-up leaves without its job control.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void carry_out(char command, int tty, pid_t job) {
  if (command == 'f') tcsetpgrp(tty, job);
  if (command == 'f' || command == 'c') kill(-job, SIGCONT);
  if (command == 'b') tcsetpgrp(tty, getpgrp());
}

// The processor time of the shell's children that have ended: of the job
// alone, its only child.
int children_cpu_ms() {
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<long>(t.tv_sec) * 1000 + static_cast<long>(t.tv_usec) / 1000;
  };
  return static_cast<int>(ms(usage.ru_utime) + ms(usage.ru_stime));
}

volatile std::sig_atomic_t hung_up = 0;

extern "C" void note_hang_up(int /*number*/) { hung_up = 1; }

// Carries out the test's commands and reports the job's changes, until the
// test closes its end of the commands. A hang-up is passed on to the job as
// SIGHUP, with SIGCONT for a stopped job, as a shell passes it on.
void control_job(int tty, pid_t job, ShellPipes pipes) {
  for (;;) {
    if (hung_up != 0) {
      hung_up = 0;
      kill(-job, SIGHUP);
      kill(-job, SIGCONT);
    }
    pollfd fd = {pipes.commands, POLLIN, 0};
    if (poll(&fd, 1, 5) > 0) {
      char command = 0;
      if (read(pipes.commands, &command, 1) != 1) return;  // the test is done
      carry_out(command, tty, job);
    }
    int status = 0;
    if (waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED) != job) continue;
    if (WIFSTOPPED(status)) tcsetpgrp(tty, getpgrp());  // the terminal back to the shell
    if (write(pipes.reports, &status, sizeof status) != sizeof status) return;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      const int cpu_ms = children_cpu_ms();
      if (write(pipes.reports, &cpu_ms, sizeof cpu_ms) != sizeof cpu_ms) return;
    }
  }
}

// The job-control shell of the tests: it leads the terminal's session and
// runs the job in a process group of its own, in the foreground or the
// background. It reports each change that waitpid sees, as an int, and once
// the job has ended the processor time it used, in milliseconds. On the
// command 'f' it brings the job to the foreground and continues it, as fg
// does; on 'c' it continues it in the background, as bg does; on 'b' it
// takes the terminal back, leaving the job running in the background. It
// never returns.
[[noreturn]] void act_as_shell(const char* tty_path, const Start& start, ShellPipes pipes,
                               char** argv, char** envp) {
  setsid();
  // Becomes the controlling terminal, unless the job is to lead its session.
  const int tty = open(tty_path, start.leads_session ? O_RDWR | O_NOCTTY : O_RDWR);
  if (tty < 0) _exit(126);
  if (!start.leads_session) ioctl(tty, TIOCSCTTY, 0);
  struct sigaction on_hang_up = {};
  on_hang_up.sa_handler = note_hang_up;  // without SA_RESTART: the poll returns
  sigaction(SIGHUP, &on_hang_up, nullptr);
  // Job control is the shell's business: it is not stopped by it itself.
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(number, SIG_IGN);
  const pid_t child = fork();
  if (child == 0) exec_as_job(tty, start, argv, envp);
  if (!start.own_session && !start.leads_session) {
    setpgid(child, child);
    if (!start.background) tcsetpgrp(tty, child);
  }
  const int pid = child;
  if (write(pipes.reports, &pid, sizeof pid) != sizeof pid) _exit(1);
  control_job(tty, child, pipes);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  _exit(0);
}

// What a terminal shows: it turns each line end into CR LF.
std::string on_screen(const std::string& text) {
  std::string screen;
  for (char c : text) {
    if (c == '\n') screen += '\r';
    screen += c;
  }
  return screen;
}

}  // namespace

PseudoTerminal open_pseudo_terminal() {
  PseudoTerminal pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master < 0) return pty;
  const char* name = nullptr;
  if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 ||
      (name = ptsname(pty.master)) == nullptr) {
    close(pty.master);
    pty.master = -1;
    return pty;
  }
  pty.path = name;
  return pty;
}

TerminalRun::TerminalRun(const Start& start) {
  const PseudoTerminal pty = open_pseudo_terminal();
  if (pty.master < 0) return;
  master_ = pty.master;
  terminal_ = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
  if (terminal_ < 0) return;
  if (start.input_flags != 0) {
    termios settings;
    tcgetattr(terminal_, &settings);
    settings.c_iflag |= start.input_flags;
    tcsetattr(terminal_, TCSANOW, &settings);
  }
  tcgetattr(terminal_, &before_);
  if (start.output_full) {
    const int flags = fcntl(terminal_, F_GETFL);
    fcntl(terminal_, F_SETFL, flags | O_NONBLOCK);
    // The terminal moves what it holds on to the master's side in the
    // background, making room again: full is when a while later no byte fits.
    const std::string filler(1024, '.');
    for (bool more = true; more;) {
      more = false;
      while (write(terminal_, filler.data(), filler.size()) > 0) more = true;
      while (write(terminal_, filler.data(), 1) > 0) more = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fcntl(terminal_, F_SETFL, flags);
  }
  std::vector<std::string> args = emulator_command();
  args.emplace_back(REVLIST_PATH);
  if (!start.shell_command.empty()) args = {"/bin/sh", "-c", start.shell_command};
  std::vector<std::string> env = {"LC_ALL=" + start.locale, "TERM=xterm",
                                  std::string("REVLIST=") + REVLIST_PATH, "PATH=/usr/bin:/bin"};
  // A command line runs revlist as `$REVLIST_EMULATOR "$REVLIST"`.
  if (const char* emulator = std::getenv("REVLIST_EMULATOR")) {
    env.push_back(std::string("REVLIST_EMULATOR=") + emulator);
  }
  env.insert(env.end(), start.env.begin(), start.env.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& variable : env) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int commands[2];
  int reports[2];
  if (pipe(commands) != 0 || pipe(reports) != 0) return;
  shell_ = fork();
  if (shell_ == 0) {
    close(commands[1]);
    close(reports[0]);
    close(master_);
    act_as_shell(pty.path.c_str(), start, {commands[0], reports[1]}, argv.data(), envp.data());
  }
  close(commands[0]);
  close(reports[1]);
  commands_ = commands[1];
  reports_ = reports[0];
  pid_ = next_report(kDeadline);
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0 && !ended_) kill(-pid_, SIGKILL);
  close(commands_);  // the shell ends too
  if (shell_ > 0) waitpid(shell_, nullptr, 0);
  close(reports_);
  close(master_);
  close(terminal_);
}

std::string TerminalRun::screen(std::chrono::milliseconds timeout, const std::string& enough) {
  const auto deadline = Clock::now() + timeout;
  while ((enough.empty() || shown_.find(enough) == std::string::npos) && Clock::now() < deadline) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, 20) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    shown_.append(buffer, static_cast<std::size_t>(n));
  }
  return shown_;
}

bool TerminalRun::waiting_for_key() const {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    termios now;
    if (tcgetattr(terminal_, &now) == 0 && (now.c_lflag & ECHO) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void TerminalRun::type(const std::string& keys) const {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalRun::type_apart(const std::vector<std::string>& pieces,
                             std::chrono::milliseconds pause) const {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(pause);
    type(pieces[i]);
  }
}

bool TerminalRun::typing_read() const {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    int unread = 0;
    if (ioctl(terminal_, FIONREAD, &unread) == 0 && unread == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void TerminalRun::note_end(int status) {
  if (status == -1 || (!WIFEXITED(status) && !WIFSIGNALED(status))) return;
  ended_ = true;
  cpu_time_ = std::chrono::milliseconds(next_report(kDeadline));
}

int TerminalRun::wait_for_end() {
  for (int status; (status = next_report(kDeadline)) != -1;) {
    note_end(status);
    if (ended_) return status;
  }
  return -1;
}

int TerminalRun::wait_for_stop() {
  int status = next_report(kDeadline);
  while (status != -1 && WIFCONTINUED(status)) status = next_report(kDeadline);
  note_end(status);
  return status != -1 && WIFSTOPPED(status) ? status : -1;
}

bool TerminalRun::ends_within(std::chrono::milliseconds timeout) {
  note_end(next_report(timeout));
  return ended_;
}

bool TerminalRun::stops_or_ends_within(std::chrono::milliseconds timeout) {
  const int status = next_report(timeout);
  note_end(status);
  return ended_ || (status != -1 && WIFSTOPPED(status));
}

void TerminalRun::continue_in_foreground() const { ASSERT_EQ(write(commands_, "f", 1), 1); }

void TerminalRun::continue_in_background() const { ASSERT_EQ(write(commands_, "c", 1), 1); }

bool TerminalRun::move_to_background() const {
  if (write(commands_, "b", 1) != 1) return false;
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    if (tcgetpgrp(master_) != pid_) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void TerminalRun::send_signal(int signal_number) const { kill(pid_, signal_number); }

termios TerminalRun::settings() const {
  termios now = {};
  tcgetattr(terminal_, &now);
  return now;
}

bool TerminalRun::settings_as_before() { return same_settings(before_, settings()); }

void TerminalRun::change_settings() {
  before_.c_cc[VERASE] = before_.c_cc[VERASE] == 0x08 ? 0x7F : 0x08;
  put_settings(before_);
  tcgetattr(terminal_, &before_);
}

void TerminalRun::put_settings(const termios& settings) const {
  tcsetattr(terminal_, TCSANOW, &settings);
}

void TerminalRun::hang_up() {
  close(master_);
  master_ = -1;
}

void TerminalRun::suspend_output(bool suspended) const {
  tcflow(terminal_, suspended ? TCOOFF : TCOON);
}

std::string TerminalRun::unread_input() const {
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

int TerminalRun::next_report(std::chrono::milliseconds timeout) {
  pollfd fd = {reports_, POLLIN, 0};
  int value = -1;
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0 ||
      read(reports_, &value, sizeof value) != sizeof value) {
    return -1;
  }
  return value;
}

std::string screen_transcript(const std::string& locale) {
  const std::string codeset = locale.substr(locale.find('.') + 1);
  return on_screen(iconv_text(utf8_transcript(), "UTF-8", codeset.c_str()));
}

void start_and_reach_the_wait(TerminalRun& run, const std::string& locale) {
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

void expect_ended_by(TerminalRun& run, int signal_number) {
  const int status = run.wait_for_end();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), signal_number);
}
