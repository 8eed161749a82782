// The built program, run as from a shell with redirections: all of what it
// writes, byte for byte, and how it ends.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "iconv_text.h"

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
};

const LocaleCase kLocaleCases[] = {
    {"CUtf8", {"LC_ALL=C.UTF-8"}, nullptr, "UTF-8"},
    {"CLocaleMeansUtf8", {"LC_ALL=C"}, nullptr, "UTF-8"},
    {"PosixLocaleMeansUtf8", {"LANG=POSIX"}, nullptr, "UTF-8"},
    {"NoLocaleVariablesMeansUtf8", {}, nullptr, "UTF-8"},
    {"UninstalledLocaleMeansUtf8", {"LC_ALL=xx_XX.NO-SUCH"}, nullptr, "UTF-8"},
    {"NoLocaleNameMeansUtf8", {"LC_ALL=../ru_RU.KOI8-R"}, nullptr, "UTF-8"},
    // An ASCII locale (en_US.US-ASCII on the BSDs) says nothing about the
    // terminal either.
    {"AsciiLocaleMeansUtf8", {"LANG=en_US.ANSI_X3.4-1968"}, "en_US.ANSI_X3.4-1968", "UTF-8"},
    {"RussianUtf8", {"LANG=ru_RU.UTF-8"}, "ru_RU.UTF-8", "UTF-8"},
    {"Koi8rByLang", {"LANG=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R"},
    {"Koi8rByLcCtype", {"LANG=C.UTF-8", "LC_CTYPE=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R"},
    {"LcAllOverridesLcCtype", {"LC_CTYPE=ru_RU.KOI8-R", "LC_ALL=C.UTF-8"}, nullptr, "UTF-8"},
    {"CLcCtypeOverridesLang", {"LANG=ru_RU.KOI8-R", "LC_CTYPE=C"}, nullptr, "UTF-8"},
    {"EmptyLcAllIsPassedOver", {"LC_ALL=", "LANG=ru_RU.KOI8-R"}, "ru_RU.KOI8-R", "KOI8-R"},
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class TranscriptInLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(TranscriptInLocale, IsTheWholeTranscriptInTheLocalesEncoding) {
  const LocaleCase& c = GetParam();
  if (c.needs_locale != nullptr && !has_locale(c.needs_locale)) {
    GTEST_SKIP() << c.needs_locale << " is not installed (localedef can make it)";
  }
  expect_success(run_revlist(c.env), iconv_text(utf8_transcript(), "UTF-8", c.codeset));
}

INSTANTIATE_TEST_SUITE_P(Locales, TranscriptInLocale, testing::ValuesIn(kLocaleCases),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                           return info.param.name;
                         });

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));  // the last line has no line end
  return lines;
}

TEST(Transcript, ListsAndLinesAreInOrder) {
  // The same transcript, read line by line, so that a failure says which
  // step went wrong.
  const std::vector<std::string> lines = lines_of(run_revlist({"LC_ALL=C.UTF-8"}).out);
  const std::vector<std::string> expected = lines_of(utf8_transcript());
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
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

std::string read_source(const char* path) {
  std::ifstream file(std::string(SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The README shows the transcript as a block of its own.
TEST(TranscriptInDocs, IsTheReadmesExample) {
  EXPECT_NE(read_source("README.md").find("```\n" + utf8_transcript() + "\n```\n"),
            std::string::npos);
}

// The manual page writes its Cyrillic letters as \[uXXXX] escapes, so that
// the page is ASCII; read back, they are the transcript.
TEST(TranscriptInDocs, IsTheManualPagesExample) {
  const std::string page = read_source("doc/revlist.1");
  // The block for output devices that have Cyrillic letters; an empty line
  // is written \& there, as a blank line in .nf is taken for a mistake.
  const std::string begin = ".ie c \\[u0420] \\{\\\n";
  const std::size_t start = page.find(begin);
  ASSERT_NE(start, std::string::npos) << "no block for devices with Cyrillic letters";
  const std::size_t end = page.find("\n.\\}", start);
  ASSERT_NE(end, std::string::npos) << "no end of that block";
  std::string example;
  for (std::size_t i = start + begin.size(); i < end; ++i) {
    if (page.compare(i, 3, "\n\\&") == 0) {
      i += 2;  // the line's \& alone
      example += '\n';
      continue;
    }
    if (page.compare(i, 3, "\\[u") != 0) {
      example += page[i];
      continue;
    }
    const std::size_t close = page.find(']', i);
    const unsigned long code = std::strtoul(page.substr(i + 3, close - i - 3).c_str(), nullptr, 16);
    const unsigned char utf16[] = {static_cast<unsigned char>(code >> 8),
                                   static_cast<unsigned char>(code & 0xFF)};
    example += iconv_text(std::string(utf16, utf16 + 2), "UTF-16BE", "UTF-8");
    i = close;
  }
  EXPECT_EQ(example, utf8_transcript());
}

}  // namespace
