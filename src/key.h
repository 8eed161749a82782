// How many bytes one key press takes, from the bytes a terminal sends for
// it, and whether they were a key press at all or a report that the
// terminal sent by itself. Pure: the bytes come from a caller's source, the
// codeset is named.
#ifndef REVLIST_KEY_H_
#define REVLIST_KEY_H_

#include <cstddef>
#include <functional>
#include <string>

/// The bytes that follow a key's first byte: each call returns the next one,
/// or -1 when none comes within the pause that separates one key from the
/// next.
using ByteSource = std::function<int()>;

/// What one read of key_length took.
struct KeyRead {
  std::size_t length;  // bytes taken, the first one included
  bool is_report;      // a report the terminal sent by itself, not a key press
};

/// How many bytes the key that starts with `first` takes, `first` included,
/// when the terminal sends text in the iconv encoding `codeset` (as
/// locale_codeset gives it). A character is whole in that codeset, and one
/// whose decoder holds it back for a mark that may follow is whole at once;
/// an escape sequence is whole in every form terminals send: CSI and SS3
/// with parameters, rxvt's ESC [ n $, the Linux console's function keys, an
/// Esc before any of these for Alt, a bracketed paste, and 8-bit CSI and SS3
/// where the codeset has those controls. A lone Esc is one byte.
///
/// Reports are read whole too, and said to be reports: focus in and out
/// (CSI I, CSI O), mouse reports (X10 and its UTF-8 form, SGR, urxvt), the
/// answers to queries (cursor position, device attributes, modes, window
/// sizes, anything with a private marker such as CSI ? 1 u), and control
/// strings (OSC, DCS, APC, PM, SOS, 7-bit or 8-bit, to BEL or ST). A report
/// is only what cannot be a key: CSI 1 ; m R with m from 2 to 16 is F3 with
/// a modifier, though a cursor report at column m has its shape. A control
/// string's introducer with nothing after it is Alt with that key.
///
/// It reads from `next` only while the key may go on, so at most one byte
/// past the key, which then belongs to whatever came after it.
KeyRead key_length(unsigned char first, const ByteSource& next, const std::string& codeset);

#endif  // REVLIST_KEY_H_
