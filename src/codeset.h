// Text conversion on POSIX systems: Windows-1251 labels into the codeset of
// the user's locale, with iconv.
#ifndef REVLIST_CODESET_H_
#define REVLIST_CODESET_H_

#include <iconv.h>

#include <string>
#include <string_view>

/// An iconv converter from Windows-1251 into `codeset`, open for as long as
/// the object lives, so that a run opens it once for all its labels.
class Converter {
 public:
  explicit Converter(std::string codeset);
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  /// `text` read up to its first NUL and converted as to_codeset says.
  std::string convert(const std::string& text);

  /// The codeset it converts into, as it was given.
  [[nodiscard]] const std::string& codeset() const { return codeset_; }

 private:
  [[nodiscard]] bool is_open() const;

  std::string codeset_;
  iconv_t cd_;
  bool has_shift_states_;  // whether a text must end with a return to the initial state
};

/// The codeset that the C library itself defines for the locale named
/// `locale_name`, as locale_codeset() gives it: "UTF-8" for C, POSIX (or no
/// name) and C.UTF-8; nullptr for a locale that only its files can say.
const char* defined_codeset(std::string_view locale_name);

/// The codeset of the locale that LC_ALL, LC_CTYPE or LANG names, as iconv
/// knows it. The C locale, and one that is not installed, give "UTF-8".
std::string locale_codeset();

/// Returns Windows-1251 `text`, read up to its first NUL, in the iconv
/// encoding `codeset`. Whatever the target cannot show becomes one '?' a
/// character; an encoding iconv does not know keeps only the ASCII part.
std::string to_codeset(const std::string& text, const char* codeset);

#endif  // REVLIST_CODESET_H_
