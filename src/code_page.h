// How the Windows build writes its labels: the choice of conversion, made
// from what standard output is and the system's code pages. Pure, so that
// a table test drives it on any system; the conversions themselves are
// Windows's own (wide_text.h).
#ifndef REVLIST_CODE_PAGE_H_
#define REVLIST_CODE_PAGE_H_

/// The code page the labels are stored in.
inline constexpr unsigned kWindows1251 = 1251;

/// How the labels are converted for standard output. The last two both
/// give the OEM code page's bytes, and differ in what they read the labels
/// as.
enum class Conversion {
  kUnicodeConsole,    // into UTF-8, which a console's buffer writes as UTF-16
  kAnsiToOem,         // as the system converts text in the ANSI code page,
                      // which is the labels' own (CharToOemA)
  kWindows1251ToOem,  // decoded as Windows-1251 whatever the ANSI code page,
                      // and encoded into the OEM code page without best fit,
                      // a '?' for each letter it lacks
};

/// The conversion for standard output that is or is not a console, on a
/// system with these ANSI and OEM code pages. CharToOemA is used only where
/// the ANSI code page is Windows-1251, for only there does it read the labels
/// as what they are; and not into a UTF-8 OEM code page, whose letters need
/// more room than its one byte for each byte.
Conversion choose_conversion(bool console, unsigned ansi_code_page, unsigned oem_code_page);

#endif  // REVLIST_CODE_PAGE_H_
