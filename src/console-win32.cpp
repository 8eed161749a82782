// The console on Windows: the system converts the labels from the ANSI code
// page to the OEM code page that console windows show, and the console
// runtime reads the key.

#include <conio.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console.h"

void init_console() {
  // Nothing to do: writing to a pipe without a reader fails on Windows
  // without ending the process.
}

std::string to_oem(const std::string& text) {
  // CharToOemA writes one byte for each byte of its source, NUL included.
  char* buffer = new char[text.size() + 1];
  CharToOemA(text.c_str(), buffer);
  std::string result(buffer);
  delete[] buffer;
  return result;
}

std::string output_failure() { return std::strerror(errno); }

void wait_for_key() { _getch(); }
