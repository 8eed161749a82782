#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "pty_session.h"

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Reads both pipes until their ends or the deadline; a pipe at its end is
// closed and set to -1.
void drain(int& out_fd, int& err_fd, Outcome& outcome,
           std::chrono::steady_clock::time_point deadline) {
  int* fds[2] = {&out_fd, &err_fd};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  while ((out_fd >= 0 || err_fd >= 0) && std::chrono::steady_clock::now() < deadline) {
    pollfd polled[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    if (poll(polled, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (*fds[i] < 0 || polled[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(*fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(*fds[i]);
        *fds[i] = -1;
      }
    }
  }
}

// The process's state as /proc shows it: 'S' where it sleeps, blocked in a
// call, not running or spinning; 'Z' where it has ended.
char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end_of_name = line.rfind(") ");
  return end_of_name == std::string::npos ? '?' : line[end_of_name + 2];
}

bool asleep(pid_t pid) { return state_of(pid) == 'S'; }

// Reads the output until it has been quiet for a while with revlist asleep
// each time it is looked at; whether it came to that. Where standard output
// is not the test's pipe, or fails, there is no output to wait for.
bool reach_the_wait(pid_t pid, int& out_fd, int& err_fd, Outcome& outcome,
                    std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  std::size_t seen = 0;
  int asleep_count = 0;
  while (Clock::now() < deadline) {
    drain(out_fd, err_fd, outcome, Clock::now() + std::chrono::milliseconds(50));
    if (outcome.out.size() != seen) {
      seen = outcome.out.size();
      asleep_count = 0;
    } else if (seen > 0 || out_fd < 0) {
      asleep_count = asleep(pid) ? asleep_count + 1 : 0;
      if (asleep_count == 6) return true;
    }
  }
  return false;
}

// revlist's command line, under the emulator where there is one, and under
// memcheck where REVLIST_VALGRIND names valgrind; `valgrind_log` is then the
// file that memcheck writes.
std::vector<std::string> command(const std::vector<std::string>& args, std::string& valgrind_log) {
  std::vector<std::string> argv;
  if (const char* valgrind = std::getenv("REVLIST_VALGRIND")) {
    char log_template[] = "/tmp/revlist-memcheck-XXXXXX";
    close(mkstemp(log_template));
    valgrind_log = log_template;
    argv = {valgrind,
            "--quiet",
            "--error-exitcode=99",
            "--leak-check=full",
            "--show-leak-kinds=definite,indirect",
            "--errors-for-leak-kinds=definite,indirect",
            "--log-file=" + valgrind_log};
  }
  const std::vector<std::string> emulator = emulator_command();
  argv.insert(argv.end(), emulator.begin(), emulator.end());
  argv.emplace_back(REVLIST_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The descriptors of one run: those that revlist's standard streams are
// made from, and the test's own ends. -1 where the run has none.
struct Streams {
  int input = -1;            // for standard input: a file or the read end of a pipe
  int keys = -1;             // the test's end of a pipe on standard input
  int terminal_master = -1;  // kept open so that the terminal does not hang up
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int output = -1;             // for standard output: a file
  rlim_t file_size_limit = 0;  // on that file
  bool full = false;           // the pipe on standard output is full until revlist waits on it
};

void open_input(Input in, Streams& streams) {
  if (in == Input::kFile) {
    char input_template[] = "/tmp/revlist-input-XXXXXX";
    streams.input = mkstemp(input_template);
    if (write(streams.input, "y\n", 2) != 2 || lseek(streams.input, 0, SEEK_SET) != 0) {
      throw std::runtime_error("cannot write the input file");
    }
    unlink(input_template);
  } else if (in == Input::kPipe || in == Input::kNonBlockingPipe) {
    int key_pipe[2];
    if (pipe(key_pipe) != 0) throw std::runtime_error("pipe");
    if (in == Input::kNonBlockingPipe) fcntl(key_pipe[0], F_SETFL, O_NONBLOCK);
    streams.input = key_pipe[0];
    streams.keys = key_pipe[1];
  } else if (in == Input::kWriteOnlyTerminal) {
    const PseudoTerminal pty = open_pseudo_terminal();
    if (pty.master < 0) throw std::runtime_error("posix_openpt");
    streams.terminal_master = pty.master;
    streams.input = open(pty.path.c_str(), O_WRONLY | O_NOCTTY);
    if (streams.input < 0) throw std::runtime_error("cannot open " + pty.path);
  }
}

// Standard error is always a pipe; standard output is one where `out` says so.
void open_output(Output out, Streams& streams) {
  if (pipe(streams.err_pipe) != 0) throw std::runtime_error("pipe");
  if (out == Output::kPipe || out == Output::kNoReader || out == Output::kFullNonBlockingPipe) {
    int* const out_pipe = streams.out_pipe;
    if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    if (out == Output::kNoReader) {
      // The reader goes before the writer starts, so every write fails.
      close(out_pipe[0]);
      out_pipe[0] = -1;
    }
    if (out == Output::kFullNonBlockingPipe) {
      fcntl(out_pipe[1], F_SETFL, O_NONBLOCK);
      const std::string filler(4096, '\0');
      while (write(out_pipe[1], filler.data(), filler.size()) > 0) {
      }
      while (write(out_pipe[1], filler.data(), 1) > 0) {
      }
      streams.full = true;
    }
  }
  if (out == Output::kFileTooLarge || out == Output::kFileFullInLastLine) {
    char output_template[] = "/tmp/revlist-output-XXXXXX";
    streams.output = mkstemp(output_template);
    unlink(output_template);
    // Within the last line, which one write of it then takes only part of.
    if (out == Output::kFileFullInLastLine) streams.file_size_limit = utf8_transcript().size() - 3;
  }
}

// In the child: `fd` as descriptor `target`, or the child ends with 126,
// as a shell ends a command whose redirection fails.
void redirect(int fd, int target) {
  if (fd < 0 || dup2(fd, target) != target) {
    const char message[] = "revlist test: a redirection failed\n";
    const ssize_t n = write(STDERR_FILENO, message, sizeof message - 1);
    (void)n;
    _exit(126);
  }
}

// In the child: the standard streams as the test asks, then revlist.
[[noreturn]] void become_revlist(Input in, Output out, unsigned long address_limit_kib,
                                 const Streams& streams, char** argv, char** envp) {
  // Standard error first, so that a failed redirection says so to the test.
  redirect(streams.err_pipe[1], STDERR_FILENO);
  switch (in) {
    case Input::kNull:
      redirect(open("/dev/null", O_RDONLY), STDIN_FILENO);
      break;
    case Input::kClosed:
      close(STDIN_FILENO);
      break;
    case Input::kFile:
    case Input::kPipe:
    case Input::kNonBlockingPipe:
    case Input::kWriteOnlyTerminal:
      redirect(streams.input, STDIN_FILENO);
      break;
  }
  switch (out) {
    case Output::kPipe:
    case Output::kNoReader:
    case Output::kFullNonBlockingPipe:
      redirect(streams.out_pipe[1], STDOUT_FILENO);
      break;
    case Output::kFileTooLarge:
    case Output::kFileFullInLastLine: {
      redirect(streams.output, STDOUT_FILENO);
      rlimit size = {};
      getrlimit(RLIMIT_FSIZE, &size);
      size.rlim_cur = streams.file_size_limit;  // in bytes, as `ulimit -f` in KiB
      setrlimit(RLIMIT_FSIZE, &size);
      break;
    }
    case Output::kClosed:
      close(STDOUT_FILENO);
      break;
    case Output::kFull:
      redirect(open(full_device(), O_WRONLY), STDOUT_FILENO);
      break;
  }
  if (address_limit_kib != 0) {
    const rlim_t bytes = rlim_t{address_limit_kib} * 1024;
    const rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  for (int fd = 3; fd < 256; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);  // as a shell would start it
  execve(argv[0], argv, envp);
  _exit(127);
}

// In the test: types the key where there is a pipe for it, reads the output
// and waits for revlist to end, for a minute at most.
Outcome collect(pid_t pid, Streams& streams) {
  if (streams.input >= 0) close(streams.input);
  if (streams.output >= 0) close(streams.output);
  if (streams.out_pipe[1] >= 0) close(streams.out_pipe[1]);
  close(streams.err_pipe[1]);

  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  if (streams.keys >= 0) {
    outcome.waited =
        reach_the_wait(pid, streams.out_pipe[0], streams.err_pipe[0], outcome, deadline);
    outcome.err_at_the_wait = outcome.err;
    if (write(streams.keys, "y", 1) != 1) outcome.err += "cannot type the key\n";
    close(streams.keys);
  }
  // Read nothing until revlist sleeps, waiting on its full output, or ends.
  for (char state = '?';
       streams.full && state != 'S' && state != 'Z' && std::chrono::steady_clock::now() < deadline;
       state = state_of(pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  drain(streams.out_pipe[0], streams.err_pipe[0], outcome, deadline);
  while (waitpid(pid, &outcome.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &outcome.status, 0);
      outcome.err += "revlist did not end within a minute\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (streams.terminal_master >= 0) close(streams.terminal_master);
  return outcome;
}

}  // namespace

// Two lists of strings, in execve's order. Swapped, they would leave revlist
// without its locale, which every check of the transcript catches.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Outcome run_revlist(const std::vector<std::string>& env, const std::vector<std::string>& args,
                    Input in, Output out, unsigned long address_limit_kib) {
  std::string valgrind_log;
  std::vector<std::string> argv = command(args, valgrind_log);
  std::vector<std::string> envp_strings = env;
  std::vector<char*> argv_pointers = pointers(argv);
  std::vector<char*> envp = pointers(envp_strings);

  Streams streams;
  open_input(in, streams);
  open_output(out, streams);
  const pid_t pid = fork();
  if (pid == 0) {
    become_revlist(in, out, address_limit_kib, streams, argv_pointers.data(), envp.data());
  }

  Outcome outcome = collect(pid, streams);
  if (!valgrind_log.empty()) {
    outcome.err += read_file(valgrind_log);
    unlink(valgrind_log.c_str());
  }
  return outcome;
}

void expect_failure_reported_after_the_wait(Output output, int error) {
  const Outcome run = run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kPipe, output);
  EXPECT_TRUE(run.waited) << "ended before the key";
  EXPECT_EQ(run.err_at_the_wait, "") << "reported before the wait";
  EXPECT_EQ(run.err, "revlist: cannot write to standard output: " +
                         std::string(std::strerror(error)) + "\n");
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
}

const char* full_device() {
  const char* device = std::getenv("REVLIST_TEST_FULL_DEVICE");
  return device != nullptr ? device : "/dev/full";
}

bool has_full_device() {
  const int fd = open(full_device(), O_WRONLY);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

std::vector<std::string> emulator_command() {
  std::vector<std::string> words;
  const char* named = std::getenv("REVLIST_EMULATOR");
  std::istringstream emulator(named != nullptr ? named : "");
  for (std::string word; emulator >> word;) words.push_back(word);
  return words;
}

std::string process_name() {
  const std::vector<std::string> emulator = emulator_command();
  const std::string program = emulator.empty() ? REVLIST_PATH : emulator.front();
  return program.substr(program.rfind('/') + 1, 15);
}

std::string utf8_transcript() { return read_file(TRANSCRIPT_PATH); }

bool has_locale(const char* locale) {
  locale_t named = newlocale(LC_CTYPE_MASK, locale, nullptr);
  if (named != nullptr) freelocale(named);
  return named != nullptr;
}
