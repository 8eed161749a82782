// How the Windows build writes its labels: the choice of conversion, made
// from what standard output is and the system's code pages, and the
// conversions themselves.
#ifndef REVLIST_CODE_PAGE_H_
#define REVLIST_CODE_PAGE_H_

#include <string>

/// The code page the labels are stored in.
inline constexpr unsigned kWindows1251 = 1251;

/// How the labels are converted for standard output. The last two both
/// give the OEM code page's bytes, and differ in the converter.
enum class Conversion {
  kUnicodeConsole,    // into UTF-8, which a console's buffer writes as UTF-16
  kCharToOemA,        // by CharToOemA, from the ANSI code page, Windows-1251
  kWindows1251ToOem,  // decoded as Windows-1251 and encoded into the OEM code
                      // page without best fit, a '?' for each letter it lacks
};

/// The conversion for standard output that is or is not a console, on a
/// system with these ANSI and OEM code pages. CharToOemA is used only where
/// the ANSI code page is Windows-1251, for only there does it read the labels
/// as what they are; and not into a UTF-8 OEM code page, whose letters need
/// more room than its one byte for each byte.
Conversion choose_conversion(bool console, unsigned ansi_code_page, unsigned oem_code_page);

/// Whether WideCharToMultiByte into `code_page` takes WC_NO_BEST_FIT_CHARS
/// and a default character. UTF-8, UTF-7 and GB18030, which can encode every
/// character, refuse them, as do the ISO-2022, HZ, ISCII and Symbol code pages.
bool takes_default_char(unsigned code_page);

// The conversions, with the system's own converters: on Windows only, in
// code_page-win32.cpp.

/// `text`, in `code_page`, as UTF-16; empty where it is empty.
std::wstring to_utf16(const std::string& text, unsigned code_page);

/// `wide` in `code_page`, each character that the code page lacks as one
/// '?', not a look-alike, where the code page takes a default character.
std::string from_utf16(const std::wstring& wide, unsigned code_page);

/// `text`, Windows-1251 read up to its first NUL, in `code_page`, as
/// from_utf16 writes it; ASCII comes back unchanged.
std::string to_code_page(const std::string& text, unsigned code_page);

#endif  // REVLIST_CODE_PAGE_H_
