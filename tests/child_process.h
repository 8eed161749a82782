// Runs the built revlist the way a user's shell would, with the standard
// streams connected as a test asks.
#ifndef REVLIST_TESTS_CHILD_PROCESS_H_
#define REVLIST_TESTS_CHILD_PROCESS_H_

#include <string>
#include <vector>

enum class Input {
  kNull,
  kClosed,
  kFile,
  kNonBlockingPipe,    // empty and O_NONBLOCK; a key comes once revlist waits
  kWriteOnlyTerminal,  // a terminal, open for writing only
};
enum class Output {
  kPipe,
  kClosed,
  kFull,
  kNoReader,
  kFullNonBlockingPipe,  // O_NONBLOCK, and full of NUL bytes when revlist starts
  kFileTooLarge,         // a file, with the file-size limit at 0
};

struct Outcome {
  std::string out;      // standard output, where it was a pipe
  std::string err;      // standard error, always a pipe
  int status = -1;      // as waitpid reports it
  bool waited = false;  // Input::kNonBlockingPipe: asleep, its output done, until the key
};

/// Runs revlist with exactly `env` as its environment. Where REVLIST_VALGRIND
/// names valgrind, the run goes under memcheck, and a memcheck error shows up
/// on standard error with exit status 99.
Outcome run_revlist(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                    Input in = Input::kNull, Output out = Output::kPipe);

/// The expected UTF-8 transcript.
std::string utf8_transcript();

/// Whether this machine has `locale` installed.
bool has_locale(const char* locale);

#endif  // REVLIST_TESTS_CHILD_PROCESS_H_
