// How many bytes one key press takes, from the bytes a terminal sends for
// it. Pure: the bytes come from a caller's source, the codeset is named.
#ifndef REVLIST_KEY_H_
#define REVLIST_KEY_H_

#include <cstddef>
#include <functional>
#include <string>

/// The bytes that follow a key's first byte: each call returns the next one,
/// or -1 when none comes within the pause that separates one key from the
/// next.
using ByteSource = std::function<int()>;

/// How many bytes the key that starts with `first` takes, `first` included,
/// when the terminal sends text in the iconv encoding `codeset` (as
/// locale_codeset gives it). A character is whole in that codeset; an escape
/// sequence is whole in every form terminals send: CSI and SS3 with
/// parameters, the Linux console's function keys, an Esc before any of these
/// for Alt, X10 and SGR mouse reports, a bracketed paste, and 8-bit CSI and
/// SS3 where the codeset has those controls. A lone Esc is one byte. It reads
/// from `next` only while the key may go on, so at most one byte past the
/// key, which then belongs to whatever came after it.
std::size_t key_length(unsigned char first, const ByteSource& next, const std::string& codeset);

#endif  // REVLIST_KEY_H_
