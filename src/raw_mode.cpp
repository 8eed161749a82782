// Raw mode, and the settings revlist changed for it, one bit or one
// control character at a time.

#include "raw_mode.h"

#include <cstddef>

namespace {

// The flag words of the settings, each a set of bits.
using FlagWord = tcflag_t termios::*;
constexpr FlagWord kFlagWords[] = {&termios::c_iflag, &termios::c_oflag, &termios::c_cflag,
                                   &termios::c_lflag};

}  // namespace

termios raw_mode_of(termios settings) {
  // Like cfmakeraw for input.
  settings.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool holds_raw_mode(const termios& now, const termios& before, const termios& raw) {
  for (const auto word : kFlagWords) {
    const tcflag_t changed = before.*word ^ raw.*word;
    if (((now.*word ^ raw.*word) & changed) != 0) return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != raw.c_cc[i] && now.c_cc[i] != raw.c_cc[i]) return false;
  }
  return (cfgetispeed(&before) == cfgetispeed(&raw) || cfgetispeed(&now) == cfgetispeed(&raw)) &&
         (cfgetospeed(&before) == cfgetospeed(&raw) || cfgetospeed(&now) == cfgetospeed(&raw));
}

termios put_back(termios now, const termios& before, const termios& raw) {
  for (const auto word : kFlagWords) {
    const tcflag_t changed = before.*word ^ raw.*word;
    now.*word = (now.*word & ~changed) | (before.*word & changed);
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != raw.c_cc[i]) now.c_cc[i] = before.c_cc[i];
  }
  if (cfgetispeed(&before) != cfgetispeed(&raw)) cfsetispeed(&now, cfgetispeed(&before));
  if (cfgetospeed(&before) != cfgetospeed(&raw)) cfsetospeed(&now, cfgetospeed(&before));
  return now;
}
