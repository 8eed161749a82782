// The console on Windows. A console window is written in UTF-16, so that the
// labels and the system's reason for a failed write show as what they are
// whatever its code pages; output and errors redirected to a file or a pipe
// get the OEM code page's bytes, with the C runtime's CR LF line ends. The
// console runtime waits for the key; its records that come after, and what
// comes with it, are read and dropped.

#include <conio.h>
#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "code_page.h"
#include "console.h"
#include "wide_text.h"

namespace {

// Whether a standard handle takes console output: a character device on
// which a WriteConsoleW of nothing succeeds. GetConsoleMode would need read
// access, which the handle of `> CON` lacks, though WriteConsoleW writes
// through it. NUL is a character device too, and refuses WriteConsoleW.
bool is_console(DWORD standard_handle) {
  HANDLE handle = GetStdHandle(standard_handle);
  DWORD written = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR &&
         WriteConsoleW(handle, L"", 0, &written, nullptr) != FALSE;
}

// Chosen once: what the standard handles are does not change during a run.
Conversion conversion() {
  static const Conversion chosen =
      choose_conversion(is_console(STD_OUTPUT_HANDLE), GetACP(), GetOEMCP());
  return chosen;
}

bool error_is_console() {
  static const bool console = is_console(STD_ERROR_HANDLE);
  return console;
}

// The buffer of std::cout or std::cerr, on their standard handle: it keeps
// what is written until a flush, then writes all of it, each LF as CR LF, to
// the console as UTF-16 (the text being UTF-8) or to a file or pipe as
// bytes. The first failure is remembered, and what was kept is dropped.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer(HANDLE handle, bool console) : handle_(handle), console_(console) {}

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] DWORD error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }

  int sync() override {
    const bool written = pending_.empty() || write_all();
    pending_.clear();
    return written ? 0 : -1;
  }

 private:
  bool write_all() {
    std::string text;
    text.reserve(pending_.size() + pending_.size() / 8);
    for (const char c : pending_) {
      if (c == '\n') text += '\r';
      text += c;
    }
    // The program flushes only after whole characters, so the UTF-8 of a
    // console's text is never split between two writes.
    return console_ ? write_console(to_utf16(text, CP_UTF8)) : write_file(text);
  }

  bool write_file(const std::string& bytes) {
    return write_in_pieces(bytes, [this](const char* piece, DWORD size, DWORD* written) {
      return WriteFile(handle_, piece, size, written, nullptr);
    });
  }

  bool write_console(const std::wstring& wide) {
    return write_in_pieces(wide, [this](const wchar_t* piece, DWORD size, DWORD* written) {
      return WriteConsoleW(handle_, piece, size, written, nullptr);
    });
  }

  // All of `text`, which is never longer than a line: a call may write less
  // than it was given, and the rest goes in the next. A call that succeeds
  // having taken nothing (a faulty driver or file system) would take nothing
  // again: that is a failure, with the reason ERROR_WRITE_FAULT.
  template <typename Char, typename Write>
  bool write_in_pieces(const std::basic_string<Char>& text, Write write) {
    const Char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      DWORD written = 0;
      if (write(next, static_cast<DWORD>(left), &written) == FALSE) return fail(GetLastError());
      if (written == 0) return fail(ERROR_WRITE_FAULT);
      next += written;
      left -= written;
    }
    return true;
  }

  bool fail(DWORD error) {
    if (!failed_) {
      failed_ = true;
      error_ = error;
    }
    return false;
  }

  HANDLE handle_;
  bool console_;
  std::string pending_;
  bool failed_ = false;
  DWORD error_ = ERROR_SUCCESS;
};

// Made once and never destroyed: std::cout and std::cerr are flushed at
// exit, after the program's own static objects are gone.
OutputBuffer& output_buffer() {
  static auto* buffer = new OutputBuffer(GetStdHandle(STD_OUTPUT_HANDLE),
                                         conversion() == Conversion::kUnicodeConsole);
  return *buffer;
}

OutputBuffer& error_buffer() {
  static auto* buffer = new OutputBuffer(GetStdHandle(STD_ERROR_HANDLE), error_is_console());
  return *buffer;
}

// Whether the console's window is one that nobody sees: a console made for
// revlist.exe alone, whose window its parent asked to be hidden
// (CREATE_NEW_CONSOLE with SW_HIDE, as Python's subprocess and PowerShell's
// Start-Process -WindowStyle Hidden start it). A window that is not
// visible is not enough: Wine's console on a terminal and a
// pseudo-console have one too, and keys reach them; neither is started
// with SW_HIDE, and a console that another process shares was not made for
// revlist.exe.
bool window_is_hidden(HWND window) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  DWORD processes[2] = {};
  return IsWindowVisible(window) == FALSE && (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 &&
         startup.wShowWindow == SW_HIDE && GetConsoleProcessList(processes, 2) == 1;
}

// Whether anyone can press a key on the console: one that standard input
// reads, or one with a window that someone sees. A console made without a
// window (CREATE_NO_WINDOW, as CI runners and launchers that hide their
// children start programs), or with a hidden one, with standard input
// redirected, has no keyboard that anybody can reach.
bool key_can_come() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE) return true;
  HWND window = GetConsoleWindow();
  return window != nullptr && !window_is_hidden(window);
}

// The console's input mode from before the wait, which _getch switches off
// while it reads. A console control event that ends the process (Ctrl-C,
// Ctrl-Break, the window closed) comes on a thread of its own while _getch
// waits: the handler puts the mode back and lets the next handler, the
// system's, end the process. After the wait the mode is that one anyway.
HANDLE waiting_input = INVALID_HANDLE_VALUE;
DWORD mode_before_wait = 0;

BOOL WINAPI restore_input_mode(DWORD /*event*/) {
  SetConsoleMode(waiting_input, mode_before_wait);
  return FALSE;
}

// Keys that type nothing by themselves: Shift, Ctrl, Alt, the Windows keys
// and the locks. Their records are no key of their own.
bool is_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// Whether a key's record is that of a digit of the keypad with Alt held
// (and not AltGr, which is Ctrl with Alt): part of a character composed by
// its number, which comes with Alt's release. With Num Lock off
// the keypad's digits are its arrows and the like, without the flag of the
// separate keys.
bool composes(const KEY_EVENT_RECORD& key) {
  const DWORD state = key.dwControlKeyState;
  if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) == 0 ||
      (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | ENHANCED_KEY)) != 0) {
    return false;
  }
  switch (key.wVirtualKeyCode) {
    case VK_INSERT:
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
    case VK_LEFT:
    case VK_CLEAR:
    case VK_RIGHT:
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
      return true;
    default:
      return key.wVirtualKeyCode >= VK_NUMPAD0 && key.wVirtualKeyCode <= VK_NUMPAD9;
  }
}

// Whether `c` is a high (from 0xD800) or low (from 0xDC00) surrogate.
bool is_surrogate(wchar_t c, wchar_t first) { return c >= first && c <= first + 0x3FF; }

// Where the records read after the press that _getch took have got to.
enum class Within { kKey, kComposition, kSurrogatePair, kSecondHalf, kDone };

bool is_key(const INPUT_RECORD& record) {
  return record.EventType == KEY_EVENT && !is_modifier(record.Event.KeyEvent.wVirtualKeyCode);
}

bool is_second_half(const KEY_EVENT_RECORD& key) {
  return key.bKeyDown != FALSE && is_surrogate(key.uChar.UnicodeChar, 0xDC00);
}

// Whether `record` is the press of a key that follows this one, which ends
// this one. In a composition every key held with Alt is part of it.
bool is_next_key(Within within, const INPUT_RECORD& record) {
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  if (!is_key(record) || key.bKeyDown == FALSE) return false;
  if (within == Within::kComposition) return false;
  return within != Within::kSurrogatePair || !is_second_half(key);
}

// Where the key has got to with `record`, read after `within`. The key's
// release shows what it was: a digit of the keypad let go with Alt held is
// part of a character composed by its number, which comes with Alt's
// release; a high surrogate is the first half of a character beyond the
// Basic Multilingual Plane, whose second half follows.
Within after(Within within, const INPUT_RECORD& record) {
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const bool released = is_key(record) && key.bKeyDown == FALSE;
  switch (within) {
    case Within::kKey:
      if (!released) return within;
      if (composes(key)) return Within::kComposition;
      if (is_surrogate(key.uChar.UnicodeChar, 0xD800)) return Within::kSurrogatePair;
      return Within::kDone;
    case Within::kComposition: {
      const bool alt_released =
          record.EventType == KEY_EVENT && key.bKeyDown == FALSE && key.wVirtualKeyCode == VK_MENU;
      return alt_released ? Within::kDone : within;
    }
    case Within::kSurrogatePair:
      return record.EventType == KEY_EVENT && is_second_half(key) ? Within::kSecondHalf : within;
    case Within::kSecondHalf:
      return released ? Within::kDone : within;
    case Within::kDone:
      break;
  }
  return Within::kDone;
}

// How long the release of the key that ended the wait may take to come,
// and each record of the rest of its character (the digits of a number
// typed with Alt held, the second half of a pair): a console fed by a
// program may never send them.
constexpr DWORD kReleaseMs = 500;
constexpr DWORD kCharacterMs = 5000;

// Reads the records that still belong to the key that _getch took, the
// press: up to its release, and on to the end of a composition or of a
// surrogate pair. Mouse, focus, menu and window-size records and
// modifiers on their own are passed over.
void complete_key(HANDLE input) {
  Within within = Within::kKey;
  INPUT_RECORD record;
  DWORD count = 0;
  while (within != Within::kDone &&
         WaitForSingleObject(input, within == Within::kKey ? kReleaseMs : kCharacterMs) ==
             WAIT_OBJECT_0 &&
         PeekConsoleInputW(input, &record, 1, &count) != FALSE && count == 1 &&
         !is_next_key(within, record) && ReadConsoleInputW(input, &record, 1, &count) != FALSE) {
    within = after(within, record);
  }
}

}  // namespace

void init_console() {
  // Writing to a pipe without a reader fails on Windows without ending the
  // process, so the buffers are all there is to set up.
  std::cout.rdbuf(&output_buffer());
  std::cerr.rdbuf(&error_buffer());
}

std::string to_oem(const std::string& text) {
  switch (conversion()) {
    case Conversion::kUnicodeConsole:
      return to_code_page(text, CP_UTF8);  // the buffer writes it as UTF-16
    case Conversion::kAnsiToOem: {
      // CharToOemA writes one byte for each byte of its source, NUL included.
      char* buffer = new char[text.size() + 1];
      CharToOemA(text.c_str(), buffer);
      std::string result(buffer);
      delete[] buffer;
      return result;
    }
    case Conversion::kWindows1251ToOem:
      break;
  }
  return to_code_page(text, GetOEMCP());
}

std::string output_failure() {
  const OutputBuffer& buffer = output_buffer();
  if (!buffer.failed()) return {};
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, buffer.error(), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring reason = message != nullptr ? std::wstring(message, length) : std::wstring();
  LocalFree(message);
  reason.erase(reason.find_last_not_of(L" \t\r\n") + 1);
  if (reason.empty()) return "system error " + std::to_string(buffer.error());
  // As std::cerr's buffer takes it: UTF-8 for a console, which it writes as
  // UTF-16; for a file or a pipe, the OEM code page.
  return from_utf16(reason, error_is_console() ? CP_UTF8 : GetOEMCP());
}

// CharToOemA and WideCharToMultiByte load nothing that could be missing.
std::string conversion_failure() { return {}; }

// _getch reports no failure of its own.
std::string input_failure() { return {}; }

void wait_for_key() {
  if (!key_can_come()) return;  // as at the end of input
  // The console's input, opened by name, for standard input may be
  // redirected. Where its mode cannot be read there is nothing to put back.
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (GetConsoleMode(input, &mode_before_wait) != FALSE) {
    waiting_input = input;
    SetConsoleCtrlHandler(restore_input_mode, TRUE);
  }
  _getch();
  if (input == INVALID_HANDLE_VALUE) return;
  complete_key(input);
  // What came with the key, the rest of a paste most likely, is read and
  // dropped rather than left for cmd.exe to run; a key typed after a pause
  // is not.
  constexpr DWORD kGapAfterKeyMs = 30;
  while (WaitForSingleObject(input, kGapAfterKeyMs) == WAIT_OBJECT_0) {
    if (FlushConsoleInputBuffer(input) == FALSE) break;
  }
  CloseHandle(input);
}
