// The console as revlist sees it: one header, with a POSIX and a Win32
// source chosen by the build.
#ifndef REVLIST_CONSOLE_H_
#define REVLIST_CONSOLE_H_

#include <string>

/// Sets standard output up for the console. From here on std::cout writes
/// through the platform's own buffer, which sends its bytes on each flush,
/// and a write that fails (a full disk, a pipe whose reader has gone) fails
/// the stream instead of ending the process. On Windows std::cerr gets such
/// a buffer too, so that a console shows its text in Unicode.
void init_console();

/// Returns `text`, a Windows-1251 text read up to its first NUL, in the
/// encoding that std::cout takes for standard output: that of the locale on
/// POSIX; on Windows, UTF-8 for a console (written to it as UTF-16), or the
/// OEM code page. ASCII bytes come back unchanged.
std::string to_oem(const std::string& text);

/// Why standard output first failed, in the system's words, as std::cerr
/// takes them: on Windows, UTF-8 where standard error is a console, else the
/// OEM code page's bytes. Empty while every write has succeeded.
std::string output_failure();

/// Why the labels may not read as the console expects, as std::cerr takes
/// it: on POSIX, a locale or a converter that is there but could not be
/// loaded. Empty where they were converted as the console reads them.
std::string conversion_failure();

/// Waits for one key press on the console, without echoing it; what arrives
/// together with the key, such as the rest of a paste, is taken with it.
/// Returns at once when there is no keyboard to read.
void wait_for_key();

/// Why the wait could not read standard input, or set or put back its
/// terminal, as std::cerr takes it. Empty where it could, and at the end of
/// input or with no input at all.
std::string input_failure();

#endif  // REVLIST_CONSOLE_H_
