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
  kPipe,               // empty; a key comes once revlist waits
  kNonBlockingPipe,    // the same, and O_NONBLOCK
  kWriteOnlyTerminal,  // a terminal, open for writing only
};
enum class Output {
  kPipe,
  kClosed,
  kFull,  // a full disk: /dev/full, or REVLIST_TEST_FULL_DEVICE where that is set
  kNoReader,
  kFullNonBlockingPipe,  // O_NONBLOCK, and full of NUL bytes when revlist starts
  kFileTooLarge,         // a file, with the file-size limit at 0
  kFileFullInLastLine,   // a file, with the file-size limit 3 bytes short of the transcript
};

struct Outcome {
  std::string out;  // standard output, where it was a pipe
  std::string err;  // standard error, always a pipe
  int status = -1;  // as waitpid reports it
  // Input::kPipe and kNonBlockingPipe: whether revlist came to sleep in its
  // wait, its output done, before the key; and its standard error by then.
  bool waited = false;
  std::string err_at_the_wait;
};

/// The device that stands for a full disk, and whether it can be opened here.
const char* full_device();
bool has_full_device();

/// Runs revlist with exactly `env` as its environment, and, where
/// `address_limit_kib` is not 0, at most that much address space (as
/// `ulimit -v`). A redirection or a limit that fails in the child ends it
/// with status 126 before revlist starts. Where REVLIST_VALGRIND names
/// valgrind, the run goes under memcheck, and a memcheck error shows up on
/// standard error with exit status 99.
Outcome run_revlist(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                    Input in = Input::kNull, Output out = Output::kPipe,
                    unsigned long address_limit_kib = 0);

/// Runs revlist with standard output as `output`, and expects what a failed
/// output gives: the run goes on to the wait, says nothing until the key,
/// then says why standard output failed (`error`) and ends with status 1.
void expect_failure_reported_after_the_wait(Output output, int error);

/// What runs revlist where this machine cannot by itself: the emulator of a
/// cross build, named by REVLIST_EMULATOR as words apart by spaces. Empty
/// where that is not set.
std::vector<std::string> emulator_command();

/// The name that /proc gives the process that runs revlist: revlist's, or
/// its emulator's, cut to the 15 bytes the kernel keeps.
std::string process_name();

/// The expected UTF-8 transcript.
std::string utf8_transcript();

/// Whether this machine has `locale` installed.
bool has_locale(const char* locale);

#endif  // REVLIST_TESTS_CHILD_PROCESS_H_
