// Text conversion with iconv, and the codeset of the user's locale.

#include "codeset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>  // nl_langinfo_l on macOS
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Without a converter, the most that can be shown is the ASCII part.
std::string ascii_only(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return text;
}

// Where glibc keeps its compiled locales, all in one file that it maps whole.
constexpr const char* kLocaleArchive = "/usr/lib/locale/locale-archive";

// Why newlocale failed with `error` for a locale that may be there: 0 where
// it is not installed. glibc says ENOENT both for a locale it does not have
// and for one in an archive that it could not map (under `ulimit -v`, say),
// so the archive is mapped here to tell the two apart.
int locale_load_error(int error) {
  if (error == EINVAL) return 0;      // not a locale name at all
  if (error != ENOENT) return error;  // ENOMEM, EMFILE and the like
  const int archive = open(kLocaleArchive, O_RDONLY | O_CLOEXEC);
  if (archive < 0) return errno == ENOENT ? 0 : errno;
  // Its size by lseek: glibc's fstat has a newer symbol version, which the
  // dynamic loader would check at every start of the program.
  const off_t end = lseek(archive, 0, SEEK_END);
  int result = 0;
  if (end < 0) {
    result = errno;
  } else if (end > 0) {
    const auto size = static_cast<std::size_t>(end);
    void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, archive, 0);
    if (mapped == MAP_FAILED) {
      result = errno;
    } else {
      munmap(mapped, size);
    }
  }
  close(archive);
  return result;
}

}  // namespace

Converter::Converter(std::string&& codeset)
    : codeset_(std::move(codeset)),
      cd_(iconv_open(codeset_.c_str(), "CP1251")),
      open_error_(is_open() ? 0 : errno) {}

Converter::~Converter() {
  if (is_open()) iconv_close(cd_);
}

bool Converter::is_open() const {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
  return cd_ != reinterpret_cast<iconv_t>(-1);
}

std::string Converter::convert(const std::string& text) {
  const std::size_t size = std::strlen(text.c_str());  // up to its first NUL
  if (!is_open()) return ascii_only(text.substr(0, size));

  // Each Windows-1251 byte is one character, and no locale's codeset takes
  // more than MB_LEN_MAX bytes for one, so the result always fits; one byte
  // more, for iconv takes no empty buffer. Locale codesets have no shift
  // states, so a text needs no closing call.
  std::vector<char> result((MB_LEN_MAX * size) + 1);
  // iconv takes its input through a pointer to non-const, but only reads it.
  char* in = const_cast<char*>(text.c_str());
  std::size_t in_left = size;
  char* out = result.data();
  std::size_t out_left = result.size();
  while (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) &&
         errno == EILSEQ) {
    // A byte that Windows-1251 leaves undefined, or a character the target
    // cannot show: one '?' stands for it, and the rest goes on.
    *out++ = '?';
    --out_left;
    ++in;
    --in_left;
  }
  return {result.data(), out};
}

bool is_builtin_locale(std::string_view locale_name) {
  // C and POSIX are ASCII, which says nothing about the terminal, and the
  // C.UTF-8 locale is UTF-8 by definition; no name at all is C.
  constexpr std::string_view builtin[] = {"", "C", "POSIX", "C.UTF-8", "C.utf8"};
  return std::find(std::begin(builtin), std::end(builtin), locale_name) != std::end(builtin);
}

LocaleCodeset locale_codeset() {
  // The variable that names LC_CTYPE, in the C library's order; a locale
  // that the C library builds in needs no look-up.
  const char* name = "";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (is_builtin_locale(name)) return {name, "UTF-8", 0};

  // Found without touching the process's own locale, which keeps the
  // numbers as they are. A locale that is not installed says nothing about
  // the terminal, nor does one whose codeset is ASCII; the terminals of
  // today expect UTF-8.
  locale_t named = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (named == nullptr) return {name, "UTF-8", locale_load_error(errno)};
  const char* found = nl_langinfo_l(CODESET, named);
  const bool ascii = std::strcmp(found, "ANSI_X3.4-1968") == 0 ||
                     std::strcmp(found, "ASCII") == 0 || std::strcmp(found, "US-ASCII") == 0;
  LocaleCodeset locale{name, ascii ? "UTF-8" : found, 0};
  freelocale(named);
  return locale;
}
