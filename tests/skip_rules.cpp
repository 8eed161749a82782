// GoogleTest's side of the rules for skips (tests/skip.cmake): a case that
// skips says why. revlist_discover_tests links it into each binary.

#include <gtest/gtest.h>

#include <string>

namespace {

class SkipRules : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    const int parts = result.total_part_count();
    for (int i = 0; i < parts; ++i) {
      const testing::TestPartResult& part = result.GetTestPartResult(i);
      if (!part.skipped()) continue;
      // Newer GoogleTest (1.15) ends the reason with a line end, older ones
      // not: the reason without it.
      std::string reason = part.message();
      reason.erase(reason.find_last_not_of(" \n") + 1);
      if (reason.empty()) ADD_FAILURE() << "it skipped without saying why: GTEST_SKIP() << reason";
    }
  }
};

// GoogleTest calls the listeners for the end of a test last appended first:
// these rules before its printer, which, and so CTest, then sees a case
// failed by them as failed rather than skipped.
[[maybe_unused]] const bool installed =
    (testing::UnitTest::GetInstance()->listeners().Append(new SkipRules), true);

}  // namespace
