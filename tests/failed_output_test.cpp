// The built program where standard output fails in ways that valgrind cannot
// stand beside, so they stay out of the memcheck runs of transcript_test:
// valgrind puts a descriptor of its own where standard output is missing,
// and the file-size limit ends valgrind itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "child_process.h"

namespace {

TEST(FailedOutput, IsReportedAfterTheWait) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  const struct {
    const char* name;
    Output output;
    int error;
  } cases[] = {
      {"closed", Output::kClosed, EBADF},
      {"ulimit -f 0, into a file", Output::kFileTooLarge, EFBIG},
      // The write of the last line takes part of it; the rest fails.
      {"a file-size limit within the last line", Output::kFileFullInLastLine, EFBIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_failure_reported_after_the_wait(c.output, c.error);
  }
}

}  // namespace
