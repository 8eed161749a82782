#include "child_process.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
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

// Whether the process sleeps, as /proc shows it: blocked in a call, not
// running or spinning, and not ended.
bool asleep(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") S") == 0;
}

// Reads the output until it has been quiet for a while with revlist asleep
// each time it is looked at; whether it came to that.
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
    } else if (seen > 0) {
      asleep_count = asleep(pid) ? asleep_count + 1 : 0;
      if (asleep_count == 6) return true;
    }
  }
  return false;
}

}  // namespace

Outcome run_revlist(const std::vector<std::string>& env, const std::vector<std::string>& args,
                    Input in, Output out) {
  std::vector<std::string> argv;
  std::string valgrind_log;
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
  argv.push_back(REVLIST_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp_strings = env;
  std::vector<char*> argv_pointers = pointers(argv);
  std::vector<char*> envp = pointers(envp_strings);

  char input_template[] = "/tmp/revlist-input-XXXXXX";
  int input_fd = -1;
  int key_fd = -1;           // the test's end of a pipe on standard input
  int terminal_master = -1;  // kept open so that the terminal does not hang up
  if (in == Input::kFile) {
    input_fd = mkstemp(input_template);
    if (write(input_fd, "y\n", 2) != 2 || lseek(input_fd, 0, SEEK_SET) != 0) {
      throw std::runtime_error("cannot write the input file");
    }
    unlink(input_template);
  } else if (in == Input::kNonBlockingPipe) {
    int key_pipe[2];
    if (pipe(key_pipe) != 0) throw std::runtime_error("pipe");
    fcntl(key_pipe[0], F_SETFL, O_NONBLOCK);
    input_fd = key_pipe[0];
    key_fd = key_pipe[1];
  } else if (in == Input::kWriteOnlyTerminal) {
    int terminal = -1;
    if (openpty(&terminal_master, &terminal, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty");
    }
    input_fd = open(ttyname(terminal), O_WRONLY | O_NOCTTY);
    close(terminal);
  }

  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  if (out == Output::kPipe || out == Output::kNoReader || out == Output::kFullNonBlockingPipe) {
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
    }
  }
  char output_template[] = "/tmp/revlist-output-XXXXXX";
  int output_fd = -1;
  if (out == Output::kFileTooLarge) {
    output_fd = mkstemp(output_template);
    unlink(output_template);
  }

  const pid_t pid = fork();
  if (pid == 0) {
    switch (in) {
      case Input::kNull:
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        break;
      case Input::kClosed:
        close(STDIN_FILENO);
        break;
      case Input::kFile:
      case Input::kNonBlockingPipe:
      case Input::kWriteOnlyTerminal:
        dup2(input_fd, STDIN_FILENO);
        break;
    }
    switch (out) {
      case Output::kPipe:
      case Output::kNoReader:
      case Output::kFullNonBlockingPipe:
        dup2(out_pipe[1], STDOUT_FILENO);
        break;
      case Output::kFileTooLarge: {
        dup2(output_fd, STDOUT_FILENO);
        rlimit no_size = {};
        getrlimit(RLIMIT_FSIZE, &no_size);
        no_size.rlim_cur = 0;  // as `ulimit -f 0`
        setrlimit(RLIMIT_FSIZE, &no_size);
        break;
      }
      case Output::kClosed:
        close(STDOUT_FILENO);
        break;
      case Output::kFull:
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
    }
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    signal(SIGPIPE, SIG_DFL);  // as a shell would start it
    execve(argv_pointers[0], argv_pointers.data(), envp.data());
    _exit(127);
  }

  if (input_fd >= 0) close(input_fd);
  if (output_fd >= 0) close(output_fd);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);

  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  if (key_fd >= 0) {
    outcome.waited = reach_the_wait(pid, out_pipe[0], err_pipe[0], outcome, deadline);
    if (write(key_fd, "y", 1) != 1) outcome.err += "cannot type the key\n";
    close(key_fd);
  }
  drain(out_pipe[0], err_pipe[0], outcome, deadline);
  while (waitpid(pid, &outcome.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &outcome.status, 0);
      outcome.err += "revlist did not end within a minute\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (terminal_master >= 0) close(terminal_master);

  if (!valgrind_log.empty()) {
    outcome.err += read_file(valgrind_log);
    unlink(valgrind_log.c_str());
  }
  return outcome;
}

std::string utf8_transcript() { return read_file(TRANSCRIPT_PATH); }

bool has_locale(const char* locale) {
  locale_t named = newlocale(LC_CTYPE_MASK, locale, static_cast<locale_t>(0));
  if (named) freelocale(named);
  return named != static_cast<locale_t>(0);
}
