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
  explicit Converter(std::string&& codeset);
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  /// `text` read up to its first NUL and converted as to_codeset says.
  std::string convert(const std::string& text);

  /// The codeset it converts into, as it was given.
  [[nodiscard]] const std::string& codeset() const { return codeset_; }

  /// The errno that iconv_open gave where it could not open the converter;
  /// 0 where it did.
  [[nodiscard]] int open_error() const { return open_error_; }

 private:
  [[nodiscard]] bool is_open() const;

  std::string codeset_;
  iconv_t cd_;
  int open_error_;
  bool may_have_shift_states_;  // whether a text ends with a call to return to the initial state
};

/// The codeset that the C library itself defines for the locale named
/// `locale_name`, as locale_codeset() gives it: "UTF-8" for C, POSIX (or no
/// name) and C.UTF-8; nullptr for a locale that only its files can say.
const char* defined_codeset(std::string_view locale_name);

/// The locale that LC_ALL, LC_CTYPE or LANG names, and its codeset.
struct LocaleCodeset {
  const char* locale_name = "";  // in the environment; "" where no variable names one
  std::string codeset;           // as iconv knows it
  int load_error = 0;            // an errno where the locale is there but could not be loaded
};

/// The user's locale and its codeset. The C locale, one that is not
/// installed, and one that could not be loaded give "UTF-8".
LocaleCodeset locale_codeset();

/// Why text that `converter` converts for the locale named `locale_name`
/// does not read as that locale expects: the locale is there but could not
/// be loaded (`load_error`, as LocaleCodeset has it), or the converter could
/// not be opened. Empty where neither happened.
std::string load_failure(const char* locale_name, int load_error, const Converter& converter);

/// Returns Windows-1251 `text`, read up to its first NUL, in the iconv
/// encoding `codeset`. Whatever the target cannot show becomes one '?' a
/// character; an encoding iconv does not know keeps only the ASCII part.
std::string to_codeset(const std::string& text, const char* codeset);

#endif  // REVLIST_CODESET_H_
