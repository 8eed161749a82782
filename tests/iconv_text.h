// iconv's own conversion, for writing down what the tests expect.
#ifndef REVLIST_TESTS_ICONV_TEXT_H_
#define REVLIST_TESTS_ICONV_TEXT_H_

#include <string>

/// `text` converted from encoding `from` into `to`; throws on any byte that
/// does not convert.
std::string iconv_text(const std::string& text, const char* from, const char* to);

#endif  // REVLIST_TESTS_ICONV_TEXT_H_
