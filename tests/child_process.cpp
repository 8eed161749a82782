#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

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

// Reads both pipes to their ends, or until the deadline.
void drain(int out_fd, int err_fd, Outcome& outcome,
           std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_count = static_cast<int>(out_fd >= 0) + static_cast<int>(err_fd >= 0);
  while (open_count > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

// The environment and the arguments are both lists of strings; the tests name
// them at each call.
Outcome run_revlist(
    const std::vector<std::string>& env,  // NOLINT(bugprone-easily-swappable-parameters)
    const std::vector<std::string>& args, Input in, Output out) {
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
  argv.emplace_back(REVLIST_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp_strings = env;
  std::vector<char*> argv_pointers = pointers(argv);
  std::vector<char*> envp = pointers(envp_strings);

  char input_template[] = "/tmp/revlist-input-XXXXXX";
  int input_fd = -1;
  if (in == Input::kFile) {
    input_fd = mkstemp(input_template);
    if (write(input_fd, "y\n", 2) != 2 || lseek(input_fd, 0, SEEK_SET) != 0) {
      throw std::runtime_error("cannot write the input file");
    }
    unlink(input_template);
  }

  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  if (out == Output::kPipe || out == Output::kNoReader) {
    if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    if (out == Output::kNoReader) {
      // The reader goes before the writer starts, so every write fails.
      close(out_pipe[0]);
      out_pipe[0] = -1;
    }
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
        dup2(input_fd, STDIN_FILENO);
        break;
    }
    switch (out) {
      case Output::kPipe:
      case Output::kNoReader:
        dup2(out_pipe[1], STDOUT_FILENO);
        break;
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
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);

  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

  if (!valgrind_log.empty()) {
    outcome.err += read_file(valgrind_log);
    unlink(valgrind_log.c_str());
  }
  return outcome;
}

std::string utf8_transcript() { return read_file(TRANSCRIPT_PATH); }

bool has_locale(const char* locale) {
  locale_t named = newlocale(LC_CTYPE_MASK, locale, nullptr);
  if (named != nullptr) freelocale(named);
  return named != nullptr;
}
