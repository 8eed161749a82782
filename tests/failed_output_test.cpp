// The built program where standard output fails in ways that valgrind cannot
// stand beside, so they stay out of the memcheck runs of transcript_test:
// valgrind puts a descriptor of its own where standard output is missing,
// and the file-size limit ends valgrind itself.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "child_process.h"

namespace {

TEST(FailedOutput, IsReportedAfterTheWait) {
  const struct {
    const char* name;
    Output output;
    int error;
  } cases[] = {
      {"closed", Output::kClosed, EBADF},
      {"ulimit -f 0, into a file", Output::kFileTooLarge, EFBIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kNull, c.output);
    EXPECT_EQ(run.err, "revlist: cannot write to standard output: " +
                           std::string(std::strerror(c.error)) + "\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
  }
}

}  // namespace
