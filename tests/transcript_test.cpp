// The built program, run as from a shell with redirections: all of what it
// writes, byte for byte, and how it ends.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "iconv_text.h"
#include "labels.h"

namespace {

void expect_success(const Outcome& run, const std::string& expected_out) {
  EXPECT_EQ(run.out, expected_out);
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

struct LocaleCase {
  const char* name;
  std::vector<std::string> env;
  const char* needs_locale;  // or nullptr
  const char* codeset;       // the transcript's encoding
  std::size_t size;
};

const LocaleCase kLocaleCases[] = {
    {"CUtf8", {"LC_ALL=C.UTF-8"}, nullptr, "UTF-8", 187},
    {"CLocaleMeansUtf8", {"LC_ALL=C"}, nullptr, "UTF-8", 187},
    {"PosixLocaleMeansUtf8", {"LANG=POSIX"}, nullptr, "UTF-8", 187},
    {"NoLocaleVariablesMeansUtf8", {}, nullptr, "UTF-8", 187},
    {"UninstalledLocaleMeansUtf8", {"LC_ALL=xx_XX.NO-SUCH"}, nullptr, "UTF-8", 187},
    {"RussianUtf8", {"LANG=ru_RU.UTF-8"}, "ru_RU.UTF-8", "UTF-8", 187},
    {"Koi8rByLang", {"LANG=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R", 122},
    {"Koi8rByLcCtype", {"LANG=C.UTF-8", "LC_CTYPE=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R", 122},
    {"LcAllOverridesLcCtype", {"LC_CTYPE=ru_RU.KOI8-R", "LC_ALL=C.UTF-8"}, nullptr, "UTF-8", 187},
    {"CLcCtypeOverridesLang", {"LANG=ru_RU.KOI8-R", "LC_CTYPE=C"}, nullptr, "UTF-8", 187},
    {"EmptyLcAllIsPassedOver", {"LC_ALL=", "LANG=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R", 122},
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class TranscriptInLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(TranscriptInLocale, IsTheWholeTranscriptInTheLocalesEncoding) {
  const LocaleCase& c = GetParam();
  if (c.needs_locale != nullptr && !has_locale(c.needs_locale)) {
    GTEST_SKIP() << c.needs_locale << " is not installed (localedef can make it)";
  }
  const std::string expected = iconv_text(utf8_transcript(), "UTF-8", c.codeset);
  ASSERT_EQ(expected.size(), c.size);
  expect_success(run_revlist(c.env), expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, TranscriptInLocale, testing::ValuesIn(kLocaleCases),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                           return info.param.name;
                         });

TEST(Transcript, ListsAndLinesAreInOrder) {
  // The same transcript, read line by line, so that a failure says which
  // step went wrong.
  const Outcome run = run_revlist({"LC_ALL=C.UTF-8"});
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(run.out.substr(start, end - start));
  }
  lines.push_back(run.out.substr(start));  // the last line has no line end
  ASSERT_EQ(lines.size(), 5U) << run.out;
  const auto label = [](const char* stored) { return iconv_text(stored, "CP1251", "UTF-8"); };
  EXPECT_EQ(lines[0], label(lst_size_label) + "10");
  EXPECT_EQ(lines[1], label(lst_contents_label) + "ABCDEFGHIJ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], label(revlst_size_label) + "10");
  EXPECT_EQ(lines[4], label(revlst_contents_label) + "JIHGFEDCBA");
}

TEST(Transcript, ArgumentsChangeNothing) {
  const std::vector<std::string> argument_sets[] = {
      {"--help"}, {"-x", "extra", ""}, {std::string(10000, 'a')}};
  for (const auto& args : argument_sets) {
    SCOPED_TRACE(args.front());
    expect_success(run_revlist({"LC_ALL=C.UTF-8"}, args), utf8_transcript());
  }
}

TEST(Transcript, AnyStandardInputEndsTheWait) {
  const std::pair<const char*, Input> inputs[] = {
      {"/dev/null", Input::kNull},
      {"closed", Input::kClosed},
      {"a file", Input::kFile},
      {"a terminal open for writing only", Input::kWriteOnlyTerminal}};
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    expect_success(run_revlist({"LC_ALL=C.UTF-8"}, {}, input), utf8_transcript());
  }
}

// An earlier program may leave standard input non-blocking: the wait
// sleeps until the key all the same.
TEST(Transcript, NonBlockingInputStillWaitsForTheKey) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist sleep";
  const Outcome run = run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kNonBlockingPipe);
  EXPECT_TRUE(run.waited) << "ended or spun before the key";
  expect_success(run, utf8_transcript());
}

// A reader that is slower than revlist: nothing is lost.
TEST(Transcript, FullNonBlockingOutputIsWaitedOnAndWrittenInFull) {
  const Outcome run =
      run_revlist({"LC_ALL=C.UTF-8"}, {}, Input::kNull, Output::kFullNonBlockingPipe);
  const std::size_t filler = run.out.find_first_not_of('\0');
  ASSERT_NE(filler, std::string::npos) << run.out.size() << " bytes";
  EXPECT_GT(filler, 0U) << "the pipe was not full";
  expect_success(run, std::string(filler, '\0') + utf8_transcript());
}

TEST(Transcript, FullDiskIsReportedAfterTheWait) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  if (!has_full_device()) GTEST_SKIP() << "no " << full_device() << " to stand for a full disk";
  expect_failure_reported_after_the_wait(Output::kFull, ENOSPC);
}

TEST(Transcript, OutputWithoutAReaderIsReportedAfterTheWait) {
  if (access("/proc/self/stat", R_OK) != 0) GTEST_SKIP() << "no /proc to see revlist wait";
  expect_failure_reported_after_the_wait(Output::kNoReader, EPIPE);
}

}  // namespace
