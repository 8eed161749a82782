// The built program where standard output fails in ways that valgrind cannot
// stand beside, so they stay out of the memcheck runs of transcript_test:
// valgrind puts a descriptor of its own where standard output is missing,
// and the file-size limit ends valgrind itself.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kPipe, c.output);
    EXPECT_TRUE(run.waited) << "ended before the key";
    EXPECT_EQ(run.err_at_the_wait, "") << "reported before the wait";
    EXPECT_EQ(run.err, "revlist: cannot write to standard output: " +
                           std::string(std::strerror(c.error)) + "\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
  }
}

}  // namespace
