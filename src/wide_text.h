// Windows only: text between code pages and UTF-16, with the system's own
// converters (wide_text-win32.cpp).
#ifndef REVLIST_WIDE_TEXT_H_
#define REVLIST_WIDE_TEXT_H_

#include <string>

/// `text`, in `code_page`, as UTF-16; empty where it is empty.
std::wstring to_utf16(const std::string& text, unsigned code_page);

/// `wide` in `code_page`: UTF-8, or an OEM or ANSI code page, in which each
/// character that it lacks is one '?', not a look-alike.
std::string from_utf16(const std::wstring& wide, unsigned code_page);

/// `text`, Windows-1251 read up to its first NUL, in `code_page`, as
/// from_utf16 writes it; ASCII comes back unchanged.
std::string to_code_page(const std::string& text, unsigned code_page);

#endif  // REVLIST_WIDE_TEXT_H_
