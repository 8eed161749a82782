// Text between the code pages and UTF-16, with the system's converters.

#include <windows.h>

#include "code_page.h"  // kWindows1251
#include "wide_text.h"

std::wstring to_utf16(const std::string& text, unsigned code_page) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), size);
  return wide;
}

std::string from_utf16(const std::wstring& wide, unsigned code_page) {
  if (wide.empty()) return {};
  // Only ever UTF-8 or a system's OEM code page (or, in the tests, an ANSI
  // one). UTF-8 encodes every character, and refuses a default character and
  // WC_NO_BEST_FIT_CHARS; every OEM and ANSI code page takes both.
  const bool replace = code_page != CP_UTF8;
  const DWORD flags = replace ? WC_NO_BEST_FIT_CHARS : 0;
  const char* const default_char = replace ? "?" : nullptr;
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, default_char, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), length, bytes.data(), size, default_char,
                      nullptr);
  return bytes;
}

std::string to_code_page(const std::string& text, unsigned code_page) {
  return from_utf16(to_utf16(text.substr(0, text.find('\0')), kWindows1251), code_page);
}
