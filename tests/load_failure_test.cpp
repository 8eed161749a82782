// The built program under an address-space limit (`ulimit -v`), where the C
// library cannot map the locale archive or load iconv's converters: at any
// limit at which revlist gets to its output, it either writes the right bytes and ends
// with status 0, or it says what it could not load and ends with status 1.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "iconv_text.h"

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs revlist in `locale` with at most `limit_kib` KiB of address space.
// Standard input is /dev/null, or, with `hold_the_key`, a pipe that gets its
// key only once revlist waits.
Outcome run_limited(const std::string& locale, rlim_t limit_kib, bool hold_the_key = false) {
  return run_revlist({"LC_ALL=" + locale}, {}, hold_the_key ? Input::kPipe : Input::kNull,
                     Output::kPipe, limit_kib);
}

// Whether revlist got as far as its output. Lower, the dynamic loader or the
// C++ runtime ends it at once, and says so.
bool wrote(const Outcome& run) { return !run.out.empty(); }

bool exited_with(const Outcome& run, int status) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == status;
}

// What keeps a run that is not right from being a failure that says so:
// empty where it ends with status 1 and one line on standard error, after
// all the output.
std::string not_said(const Outcome& run) {
  if (!exited_with(run, 1)) return "status " + std::to_string(run.status) + ": " + run.err;
  if (!ends_with(run.out, "JIHGFEDCBA")) return "output cut short: " + run.out;
  if (run.err.find('\n') != run.err.size() - 1) return "not one line: " + run.err;
  return {};
}

// The lowest limit, in KiB and to `step` KiB, from `low` (where `holds` does
// not) to `high` (where it does), at which `holds` holds.
template <typename Holds>
rlim_t lowest_limit(rlim_t low, rlim_t high, rlim_t step, Holds holds) {
  while (high - low > step) {
    const rlim_t middle = low + ((high - low) / 2);
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

// Limits from `low` up to `high`, in KiB. A converter's range is narrow and
// lies at one end or the other, so the steps there are a page; between, a
// four-hundredth of the way.
std::vector<rlim_t> limits_between(rlim_t low, rlim_t high) {
  std::vector<rlim_t> limits;
  const rlim_t step = std::max<rlim_t>(4, (high - low) / 400 / 4 * 4);
  for (rlim_t limit = low; limit < high; limit += step) limits.push_back(limit);
  for (rlim_t limit = low; limit < std::min(high, low + 256); limit += 4) limits.push_back(limit);
  for (rlim_t limit = std::max(low, high - 256); limit < high; limit += 4) limits.push_back(limit);
  return limits;
}

struct LocaleCase {
  const char* name;
  const char* locale;
  const char* codeset;             // of the transcript as revlist should write it
  std::set<std::string> failures;  // the starts of what revlist says where the limit is too low
};

const LocaleCase locale_cases[] = {
    // Low, the locale archive does not fit (nor does the converter into
    // UTF-8, but the locale is missed first); just below enough, the
    // archive fits and the converter into KOI8-R does not.
    {"Koi8r",
     "ru_RU.KOI8-R",
     "KOI8-R",
     {"revlist: cannot load the locale ru_RU.KOI8-R: ",
      "revlist: cannot convert from CP1251 into KOI8-R: "}},
    // No locale to load: only the converter's module.
    {"CUtf8", "C.UTF-8", "UTF-8", {"revlist: cannot convert from CP1251 into UTF-8: "}},
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class UnderAddressLimit : public testing::TestWithParam<LocaleCase> {};

TEST_P(UnderAddressLimit, RightBytesOrAFailureSaid) {
  const LocaleCase& c = GetParam();
  if (std::strcmp(c.locale, "C.UTF-8") != 0 && !has_locale(c.locale)) {
    GTEST_SKIP() << "the locale " << c.locale << " is not installed";
  }
  const std::string expected = iconv_text(utf8_transcript(), "UTF-8", c.codeset);
  const auto right = [&](const Outcome& run) {
    return exited_with(run, 0) && run.out == expected && run.err.empty();
  };

  constexpr rlim_t kLeast = 1024;                // KiB: no program starts in that
  constexpr rlim_t kMost = rlim_t{1024} * 1024;  // KiB: the converter and the locale fit
  ASSERT_TRUE(right(run_limited(c.locale, kMost))) << "revlist fails with " << kMost << " KiB";
  ASSERT_FALSE(wrote(run_limited(c.locale, kLeast)));
  const rlim_t starts = lowest_limit(
      kLeast, kMost, 4, [&](rlim_t limit) { return wrote(run_limited(c.locale, limit)); });
  const rlim_t fits = lowest_limit(
      starts - 4, kMost, 4, [&](rlim_t limit) { return right(run_limited(c.locale, limit)); });
  ASSERT_GT(fits, starts) << "revlist has what it needs at every limit it writes at";

  // Between the two, every run is a failure that says so, after all the
  // output.
  const std::vector<rlim_t> limits = limits_between(starts, fits);
  std::set<std::string> said;
  for (const rlim_t limit : limits) {
    const Outcome run = run_limited(c.locale, limit);
    if (right(run)) continue;
    const std::string wrong = not_said(run);
    if (!wrong.empty()) {
      ADD_FAILURE() << "with " << limit << " KiB: " << wrong;
      break;
    }
    said.insert(run.err.substr(0, run.err.find(": ", run.err.find(": ") + 2) + 2));
  }
  EXPECT_EQ(said, c.failures) << "from " << starts << " to " << fits << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderAddressLimit, testing::ValuesIn(locale_cases),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                           return info.param.name;
                         });

// The highest limit, in steps of 1 MiB down from 64 MiB, at which revlist
// says it cannot load `locale`; 0 where there is none.
rlim_t highest_failing_limit(const char* locale) {
  for (rlim_t limit = rlim_t{64} * 1024; limit > 1024; limit -= 1024) {
    const Outcome run = run_limited(locale, limit);
    if (exited_with(run, 1) && run.err.rfind("revlist: cannot load the locale", 0) == 0) {
      return limit;
    }
  }
  return 0;
}

// The output first, then the wait, then the failure and status 1, as for a
// failed write: the message is the last thing on the screen.
TEST(LoadFailure, IsReportedAfterTheWait) {
  const char* const locale = "ru_RU.KOI8-R";
  if (!has_locale(locale)) GTEST_SKIP() << "the locale " << locale << " is not installed";
  const rlim_t limit = highest_failing_limit(locale);
  ASSERT_GT(limit, 0U) << "the locale loads at every limit that revlist writes at";

  const Outcome run = run_limited(locale, limit, true);
  EXPECT_TRUE(ends_with(run.out, "JIHGFEDCBA")) << run.out;
  EXPECT_EQ(run.err_at_the_wait, "");
  EXPECT_TRUE(run.waited) << "ended before the key";
  EXPECT_EQ(run.err, "revlist: cannot load the locale ru_RU.KOI8-R: " +
                         std::string(std::strerror(ENOMEM)) + "\n");
  EXPECT_TRUE(exited_with(run, 1)) << "status " << run.status;
}

}  // namespace
