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

  /// Returns Windows-1251 `text`, read up to its first NUL, in the codeset.
  /// Whatever the codeset cannot show becomes one '?' a character; a codeset
  /// iconv does not know keeps only the ASCII part.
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
};

/// Whether `locale_name` is one of the locales that the C library builds in
/// (C, POSIX, C.UTF-8, or no name at all), for which revlist writes UTF-8
/// without looking the locale up.
bool is_builtin_locale(std::string_view locale_name);

/// The locale that LC_ALL, LC_CTYPE or LANG names, and its codeset.
struct LocaleCodeset {
  const char* locale_name = "";  // in the environment; "" where no variable names one
  std::string codeset;           // as iconv knows it
  // Why the locale is there but could not be loaded, in words; empty where
  // it was, or is not installed.
  std::string load_failure;
};

/// `name` with its codeset as glibc normalises it to look the locale up:
/// letters and digits alone, in lower case, and "iso" before one of digits
/// alone ("ru_RU.KOI8-R" gives "ru_RU.koi8r").
std::string normalized_locale_name(std::string_view name);

/// What a glibc locale archive, whose bytes are `archive`, says of the
/// locale `name`: whether it lists it, or is damaged (not an archive, or
/// its list of names cut short), so that it lists nothing for sure.
enum class InArchive { kAbsent, kListed, kDamaged };
InArchive find_in_archive(std::string_view archive, std::string_view name);

/// The user's locale and its codeset. The C locale, one that is not
/// installed, and one that is there but could not be loaded (a damaged
/// archive or locale folder, too little memory) give "UTF-8".
LocaleCodeset locale_codeset();

#endif  // REVLIST_CODESET_H_
