// Text conversion with iconv, and the codeset of the user's locale.

#include "codeset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>  // nl_langinfo_l on macOS
#endif

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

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

// UTF-8, the usual target, has no shift states, so its texts need no
// closing call.
Converter::Converter(std::string&& codeset)
    : codeset_(std::move(codeset)),
      cd_(iconv_open(codeset_.c_str(), "CP1251")),
      open_error_(is_open() ? 0 : errno),
      may_have_shift_states_(codeset_ != "UTF-8") {}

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

  // iconv takes its input through a pointer to non-const, but only reads it.
  char* in = const_cast<char*>(text.c_str());
  std::size_t in_left = size;
  char chunk[256];     // a label, at up to three bytes a character
  std::string result;  // what did not fit the chunk
  char* out = chunk;
  std::size_t out_left = sizeof chunk;
  const auto keep_chunk = [&] {
    result.append(chunk, static_cast<std::size_t>(out - chunk));
    out = chunk;
    out_left = sizeof chunk;
  };
  const auto finish = [&]() -> std::string {
    if (result.empty()) return {chunk, out};  // most texts: one piece
    keep_chunk();
    return std::move(result);
  };
  for (;;) {
    const bool at_end = in_left == 0;
    if (at_end && !may_have_shift_states_) return finish();
    // At the end, a call without input writes whatever a stateful target
    // still owes to return to its initial shift state, where the next text
    // starts.
    const bool failed =
        (at_end ? iconv(cd_, nullptr, nullptr, &out, &out_left)
                : iconv(cd_, &in, &in_left, &out, &out_left)) == static_cast<std::size_t>(-1);
    if (failed && errno == E2BIG) {
      keep_chunk();
    } else if (at_end) {
      if (failed) iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to it all the same
      return finish();
    } else if (failed) {
      // A byte that Windows-1251 leaves undefined, or a character the
      // target cannot show: one '?' stands for it, and the rest goes on.
      // A stateful target returns to its initial state first, so that the
      // '?' is a '?' there and not part of a shifted run; the piece is
      // kept first so that the shift has room.
      keep_chunk();
      iconv(cd_, nullptr, nullptr, &out, &out_left);
      *out++ = '?';
      --out_left;
      ++in;
      --in_left;
    }
  }
}

const char* defined_codeset(std::string_view locale_name) {
  // The C library defines these itself: C and POSIX are ASCII, which says
  // nothing about the terminal, and the C.UTF-8 locale is UTF-8 by definition.
  for (const std::string_view name : {"", "C", "POSIX", "C.UTF-8", "C.utf8"}) {
    if (locale_name == name) return "UTF-8";
  }
  return nullptr;
}

LocaleCodeset locale_codeset() {
  // The variable that names LC_CTYPE, in the C library's order; a locale
  // whose codeset the C library itself defines needs no look-up.
  const char* name = "";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (const char* codeset = defined_codeset(name)) return {name, codeset, 0};

  // Found without touching the process's own locale, which keeps the
  // numbers as they are. A locale that is not installed says nothing about
  // the terminal, nor does one whose codeset is ASCII; the terminals of
  // today expect UTF-8.
  locale_t named = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (named == nullptr) return {name, "UTF-8", locale_load_error(errno)};
  const char* found = nl_langinfo_l(CODESET, named);
  const bool ascii = std::strcmp(found, "ANSI_X3.4-1968") == 0 ||
                     std::strcmp(found, "ASCII") == 0 || std::strcmp(found, "US-ASCII") == 0;
  LocaleCodeset locale{name, ascii || *found == '\0' ? "UTF-8" : found, 0};
  freelocale(named);
  return locale;
}

std::string load_failure(const char* locale_name, int load_error, const Converter& converter) {
  // The locale comes first: without it, the converter is only the default's.
  if (load_error != 0) {
    return std::string("cannot load the locale ") + locale_name + ": " + std::strerror(load_error);
  }
  if (converter.open_error() != 0) {
    return "cannot convert from CP1251 into " + converter.codeset() + ": " +
           std::strerror(converter.open_error());
  }
  return {};
}

std::string to_codeset(const std::string& text, const char* codeset) {
  return Converter(codeset).convert(text);
}
