// Raw mode, and what revlist puts back of it once other programs have
// changed the terminal's settings too.

#include "raw_mode.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>

namespace {

// A terminal's line mode, as a new pseudo-terminal starts.
termios line_mode() {
  termios settings = {};
  settings.c_iflag = ICRNL | IXON | BRKINT;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VERASE] = 0x7F;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

bool same(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(RawMode, TurnsOffWhatDropsOrAltersAKeyAndKeepsOutput) {
  const termios before = line_mode();
  const termios raw = raw_mode_of(before);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0U);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0U);
  EXPECT_EQ(raw.c_oflag, before.c_oflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VERASE], before.c_cc[VERASE]);
}

struct ChangeCase {
  const char* name;
  void (*change)(termios&);  // what another program did to the raw mode
  bool holds;                // every setting revlist changed still its own
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChangeCases[] = {
    {"Nothing", [](termios&) {}, true},
    // `stty erase ^H`, `stty ixany`, `stty -opost`: settings revlist left alone.
    {"Erase", [](termios& t) { t.c_cc[VERASE] = 0x08; }, true},
    {"Ixany", [](termios& t) { t.c_iflag |= IXANY; }, true},
    {"Opost", [](termios& t) { t.c_oflag &= ~static_cast<tcflag_t>(OPOST); }, true},
    {"Speed", [](termios& t) { cfsetospeed(&t, B9600); }, true},
    // `stty echo`, a line editor's own raw mode, `stty time 5`: one that revlist changed.
    {"Echo", [](termios& t) { t.c_lflag |= ECHO; }, false},
    {"Isig", [](termios& t) { t.c_lflag |= ISIG; }, false},
    {"Icrnl", [](termios& t) { t.c_iflag |= ICRNL; }, false},
    {"LineMode", [](termios& t) { t = line_mode(); }, false},
};

class AnotherProgramsChange : public testing::TestWithParam<ChangeCase> {};

// Where revlist's settings still hold, they are put back to those from
// before, and the other program's change stays.
TEST_P(AnotherProgramsChange, IsKeptAsRevlistsSettingsArePutBack) {
  const termios before = line_mode();
  const termios raw = raw_mode_of(before);
  termios now = raw;
  GetParam().change(now);
  ASSERT_EQ(holds_raw_mode(now, before, raw), GetParam().holds);
  if (!GetParam().holds) return;  // nothing is put back
  termios expected = before;
  GetParam().change(expected);
  EXPECT_TRUE(same(put_back(now, before, raw), expected));
}

INSTANTIATE_TEST_SUITE_P(RawMode, AnotherProgramsChange, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// A second revlist takes the first's raw mode for its settings from
// before: it changed nothing, and has nothing to put back.
TEST(RawMode, OfRawModeChangesNothing) {
  const termios raw = raw_mode_of(line_mode());
  EXPECT_TRUE(same(raw_mode_of(raw), raw));
  termios shells = line_mode();
  EXPECT_TRUE(holds_raw_mode(shells, raw, raw));
  EXPECT_TRUE(same(put_back(shells, raw, raw), shells));
}

}  // namespace
