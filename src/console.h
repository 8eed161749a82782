// The console as revlist sees it: one header, with a POSIX and a Win32
// source chosen by the build.
#ifndef REVLIST_CONSOLE_H_
#define REVLIST_CONSOLE_H_

#include <string>

/// Prepares the process for writing to the console. Afterwards a write to a
/// pipe whose reader has gone fails like any other write instead of ending
/// the process.
void init_console();

/// Returns `text`, a Windows-1251 text read up to its first NUL, in the
/// encoding the console shows. ASCII bytes come back unchanged.
std::string to_oem(const std::string& text);

/// Waits for one key press on the console, without echoing it. Returns at
/// once when there is no keyboard to read.
void wait_for_key();

/// POSIX builds only: returns Windows-1251 `text`, read up to its first NUL,
/// in the iconv encoding `codeset`. Whatever the target cannot show becomes
/// one '?' a character.
std::string to_codeset(const std::string& text, const char* codeset);

#endif  // REVLIST_CONSOLE_H_
