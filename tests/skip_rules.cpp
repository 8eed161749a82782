// GoogleTest's side of the rules for skips (tests/skip.cmake): a case that
// skips says why, and with REVLIST_REQUIRE_ALL_TESTS a case that skips fails,
// for CI runs every test. revlist_discover_tests links it into each binary.

#include <gtest/gtest.h>

namespace {

class SkipRules : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    const int parts = result.total_part_count();
    for (int i = 0; i < parts; ++i) {
      const testing::TestPartResult& part = result.GetTestPartResult(i);
      if (!part.skipped()) continue;
      if (REVLIST_SKIPS_FAIL) {
        ADD_FAILURE() << "it skipped (" << part.message()
                      << "), and REVLIST_REQUIRE_ALL_TESTS is ON: CI runs every test";
      } else if (*part.message() == '\0') {
        ADD_FAILURE() << "it skipped without saying why: GTEST_SKIP() << reason";
      }
    }
  }
};

// GoogleTest calls the listeners for the end of a test last appended first:
// these rules before its printer, which, and so CTest, then sees a case
// failed by them as failed rather than skipped.
[[maybe_unused]] const bool installed =
    (testing::UnitTest::GetInstance()->listeners().Append(new SkipRules), true);

}  // namespace
