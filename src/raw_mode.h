// The terminal settings of the wait: the raw mode that revlist sets, and
// how it puts back what it changed while other programs may change the
// terminal's settings too.
#ifndef REVLIST_RAW_MODE_H_
#define REVLIST_RAW_MODE_H_

#include <termios.h>

/// `settings` in raw mode: no echo, no line editing, no signal keys, and no
/// input flag that drops or alters a byte of a key; output as it was, so
/// that lines still show as they did.
termios raw_mode_of(termios settings);

/// Whether `now` holds the value of `raw` in every setting that differs
/// between `before` and `raw`: each setting that revlist changed is still as
/// revlist left it, whatever else has changed since.
bool holds_raw_mode(const termios& now, const termios& before, const termios& raw);

/// `now`, with each setting that differs between `before` and `raw` at its
/// value in `before`, and every other setting as it is in `now`.
termios put_back(termios now, const termios& before, const termios& raw);

#endif  // REVLIST_RAW_MODE_H_
