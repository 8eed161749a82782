// The codesets that the fuzz target decodes keys in: an input's first byte
// picks one. Those of the key tests, and others that terminals send with
// characters of several bytes, held-back letters or C1 controls.
#ifndef REVLIST_FUZZ_CODESETS_H_
#define REVLIST_FUZZ_CODESETS_H_

#include <cstddef>

inline constexpr const char* kFuzzCodesets[] = {
    "UTF-8",      "ISO-8859-1",  "KOI8-R",    "CP1251",      "CP1255",         "CP1258",
    "TCVN5712-1", "TSCII",       "EUC-JP",    "SHIFT_JIS",   "GB18030",        "BIG5-HKSCS",
    "EUC-KR",     "ISO-8859-15", "ARMSCII-8", "GEORGIAN-PS", "ANSI_X3.4-1968", "NO-SUCH-CODESET",
};
inline constexpr std::size_t kFuzzCodesetCount = sizeof kFuzzCodesets / sizeof *kFuzzCodesets;

#endif  // REVLIST_FUZZ_CODESETS_H_
