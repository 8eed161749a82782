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
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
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

// Where glibc keeps its compiled locales, all in one file that it maps
// whole, and the folders of locales outside it.
constexpr const char* kLocaleArchive = "/usr/lib/locale/locale-archive";
constexpr const char* kLocaleFolder = "/usr/lib/locale";

// The archive's header: 32-bit words in the machine's order, a magic number
// and a serial number, then the offset, the used and the whole size of
// each of its tables. The string table holds the name of each locale in
// it, each ended by a NUL.
constexpr std::uint32_t kArchiveMagic = 0xde020109;
constexpr std::size_t kMagicWord = 0;
constexpr std::size_t kStringOffsetWord = 5;
constexpr std::size_t kStringsUsedWord = 6;
constexpr std::size_t kHeaderWords = 14;

std::uint32_t header_word(std::string_view archive, std::size_t index) {
  std::uint32_t word = 0;
  std::memcpy(&word, archive.data() + (index * sizeof word), sizeof word);
  return word;
}

std::string with_errno(int error) { return std::strerror(error); }

// Whether a locale folder holds `name`, as given or normalised, as glibc
// looks for it there: a locale that newlocale could not load.
bool folder_holds(const std::string& folder, std::string_view name) {
  const std::string variants[] = {std::string(name), normalized_locale_name(name)};
  return std::any_of(std::begin(variants), std::end(variants), [&](const std::string& variant) {
    std::string path = folder;
    path.append("/").append(variant).append("/LC_CTYPE");
    return access(path.c_str(), F_OK) == 0;
  });
}

// Why the locale archive could not give `name`: empty where it is not in
// it, or there is no archive.
std::string archive_failure(std::string_view name) {
  const int archive = open(kLocaleArchive, O_RDONLY | O_CLOEXEC);
  if (archive < 0) return errno == ENOENT ? std::string() : with_errno(errno);
  // Its size by lseek: glibc's fstat has a newer symbol version, which the
  // dynamic loader would check at every start of the program.
  const off_t end = lseek(archive, 0, SEEK_END);
  std::string failure;
  if (end < 0) {
    failure = with_errno(errno);
  } else if (end > 0) {
    const auto size = static_cast<std::size_t>(end);
    void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, archive, 0);
    if (mapped == MAP_FAILED) {
      failure = with_errno(errno);
    } else {
      const std::string_view bytes(static_cast<const char*>(mapped), size);
      // Listed, and mapped whole here, yet not loaded: damaged within.
      if (find_in_archive(bytes, name) != InArchive::kAbsent) {
        failure = std::string(kLocaleArchive) + " is damaged";
      }
      munmap(mapped, size);
    }
  }
  close(archive);
  return failure;
}

// Why newlocale failed with `error` for `name`, a locale that may be there:
// empty where it is not installed. glibc says ENOENT alike for a locale it
// does not have, for one in an archive that it could not map (under
// `ulimit -v`, say) or that is damaged, and for a damaged locale folder, so
// those are looked at here to tell them apart. With LOCPATH, glibc looks
// in its folders alone.
std::string locale_load_failure(std::string_view name, int error) {
  if (error == EINVAL) return {};                 // not a locale name at all
  if (error != ENOENT) return with_errno(error);  // ENOMEM, EMFILE and the like
  const char* path = std::getenv("LOCPATH");
  if (path != nullptr && *path != '\0') {
    const std::string_view folders(path);
    for (std::size_t start = 0; start <= folders.size();) {
      const std::size_t colon = std::min(folders.find(':', start), folders.size());
      const std::string folder(folders.substr(start, colon - start));
      if (!folder.empty() && folder_holds(folder, name)) {
        return folder + "/" + std::string(name) + " is damaged";
      }
      start = colon + 1;
    }
    return {};
  }
  std::string failure = archive_failure(name);
  if (failure.empty() && folder_holds(kLocaleFolder, name)) {
    failure = std::string(kLocaleFolder) + "/" + std::string(name) + " is damaged";
  }
  return failure;
}

}  // namespace

std::string normalized_locale_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  const std::size_t at = std::min(name.find('@', dot), name.size());
  std::string codeset;
  bool digits_only = true;
  for (const char c : name.substr(dot + 1, at - dot - 1)) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) == 0) continue;
    digits_only = digits_only && std::isdigit(byte) != 0;
    codeset += static_cast<char>(std::tolower(byte));
  }
  if (digits_only) codeset.insert(0, "iso");
  return std::string(name.substr(0, dot + 1)) + codeset + std::string(name.substr(at));
}

// The archive's bytes and a locale's name, which no call mixes up.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
InArchive find_in_archive(std::string_view archive, std::string_view name) {
  if (archive.size() < kHeaderWords * sizeof(std::uint32_t) ||
      header_word(archive, kMagicWord) != kArchiveMagic) {
    return InArchive::kDamaged;
  }
  const std::size_t offset = header_word(archive, kStringOffsetWord);
  const std::size_t used = header_word(archive, kStringsUsedWord);
  if (offset > archive.size() || used > archive.size() - offset) return InArchive::kDamaged;
  const std::string normalized = normalized_locale_name(name);
  std::string_view strings = archive.substr(offset, used);
  while (!strings.empty()) {
    const std::size_t nul = std::min(strings.find('\0'), strings.size());
    const std::string_view listed = strings.substr(0, nul);
    if (listed == name || listed == normalized) return InArchive::kListed;
    strings.remove_prefix(std::min(nul + 1, strings.size()));
  }
  return InArchive::kAbsent;
}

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
  if (is_builtin_locale(name)) return {name, "UTF-8", {}};

  // Found without touching the process's own locale, which keeps the
  // numbers as they are. A locale that is not installed says nothing about
  // the terminal, nor does one whose codeset is ASCII; the terminals of
  // today expect UTF-8.
  locale_t named = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (named == nullptr) return {name, "UTF-8", locale_load_failure(name, errno)};
  const char* found = nl_langinfo_l(CODESET, named);
  const bool ascii = std::strcmp(found, "ANSI_X3.4-1968") == 0 ||
                     std::strcmp(found, "ASCII") == 0 || std::strcmp(found, "US-ASCII") == 0;
  LocaleCodeset locale{name, ascii ? "UTF-8" : found, {}};
  freelocale(named);
  return locale;
}
