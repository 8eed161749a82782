// The built program with standard output closed. It stays out of the
// memcheck runs of transcript_test: valgrind puts a descriptor of its own
// where standard output is missing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "child_process.h"

namespace {

TEST(ClosedOutput, IsReportedAfterTheWait) {
  const Outcome run = run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kNull, Output::kClosed);
  EXPECT_EQ(run.err, "revlist: cannot write to standard output: " +
                         std::string(std::strerror(EBADF)) + "\n");
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
}

}  // namespace
