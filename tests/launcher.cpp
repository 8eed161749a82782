// Starts revlist.exe as other Windows programs do, and checks what they
// see: a launcher that hides its child's console, a parent that stops its
// children with Ctrl-C, and the version that Explorer shows in the file's
// properties. Cross-built, it runs under Wine.
//
//   launcher no-window EXE OUTPUT
//       revlist.exe in a console of its own with no window (CREATE_NO_WINDOW)
//   launcher no-console EXE OUTPUT
//       revlist.exe without a console (DETACHED_PROCESS)
//   launcher hidden-window EXE OUTPUT
//       revlist.exe in a console of its own whose window is hidden
//       (CREATE_NEW_CONSOLE, SW_HIDE), as Python's subprocess with
//       wShowWindow = SW_HIDE and PowerShell's Start-Process -WindowStyle
//       Hidden start it
//           each with standard input NUL and standard output the file OUTPUT:
//           no key can come, and the run ends by itself with exit status 0
//           (within the limit below)
//   launcher hidden-shared-window EXE OUTPUT
//       revlist.exe asked to hide its window (SW_HIDE) in this console,
//       which another process (this one) shares, with the same handles:
//       it still waits
//   launcher hidden-console EXE
//       revlist.exe in a console with no window that its standard input
//       reads: it waits, and a key written into the console ends the run
//       with exit status 0
//   launcher records EXE SCENARIO
//       as hidden-console, with the records of SCENARIO written into the
//       console in groups, as a keyboard, a mouse and a window make them,
//       at a person's pace:
//         alt-keypad   Alt held, 6 and 5 on the keypad, Alt let go with A
//         surrogates   a character beyond the BMP, its halves 60 ms apart
//         not-keys     mouse, focus, menu and window-size records, keys let
//                      go, modifiers alone: revlist.exe waits on; then x
//         press-only   x pressed and never let go, as a program may write it
//         half-only    the first half of a character beyond the BMP, pressed
//                      and let go, and never its second, as a program may
//                      write it
//       the run must end with exit status 0 and leave no record in the
//       console's input for the next program
//   launcher ctrl-c EXE
//       revlist.exe in this console, which must take keys; once it waits,
//       Ctrl-C to every process of the console: revlist.exe ends, and the
//       console's input mode is what it was before. (Wine 8 cannot send
//       Ctrl-Break so, and a closed console leaves no mode to look at.)
//   launcher takes-nothing EXE ERROR
//       revlist.exe with standard input NUL, standard output a full pipe in
//       non-blocking mode, on which a write succeeds having written
//       nothing, and standard error the file ERROR: exit status
//       revlist.exe's, or 125 where it did not end within the limit
//   launcher version EXE NAME=VALUE...
//       the version resource as GetFileVersionInfo reads it: each string
//       NAME is VALUE; FixedFileVersion=A.B.C.D is the fixed file version
//
// Exit status (but for takes-nothing) 0 when the check holds, 1 when it
// does not, 2 for a wrong command line.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// Long enough for a start of Wine on a loaded machine.
constexpr DWORD kRunLimitMs = 30000;

// The exit status of `launcher takes-nothing` where revlist.exe did not end
// within the limit, or could not be started so.
constexpr int kNotEnded = 125;
constexpr DWORD kPollMs = 10;

// The console's input mode, read through a handle of its own; false, with a
// message, where there is no console.
bool console_input_mode(DWORD* mode) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const bool read = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, mode) != FALSE;
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!read) std::fprintf(stderr, "the console's input mode cannot be read\n");
  return read;
}

// A started revlist.exe, ended at the latest when this goes.
class Child {
 public:
  // Starts `exe` with `flags`, and with the standard handles of `startup`
  // where it names them.
  Child(const wchar_t* exe, DWORD flags, STARTUPINFOW startup) {
    std::wstring command_line = L"\"" + std::wstring(exe) + L"\"";
    const BOOL inherit = (startup.dwFlags & STARTF_USESTDHANDLES) != 0 ? TRUE : FALSE;
    PROCESS_INFORMATION started = {};
    if (CreateProcessW(exe, command_line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr,
                       &startup, &started) == FALSE) {
      std::fprintf(stderr, "cannot start %ls: error %lu\n", exe, GetLastError());
      return;
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
  }
  ~Child() {
    if (process_ == nullptr) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] bool started() const { return process_ != nullptr; }
  [[nodiscard]] DWORD id() const { return id_; }
  [[nodiscard]] bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

  // Waits for the end and gives the exit status; false, with a message,
  // where it runs on past the limit.
  bool wait_for_end(DWORD* status) const {
    if (WaitForSingleObject(process_, kRunLimitMs) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "revlist.exe still runs %lu ms on; ended it\n", kRunLimitMs);
      return false;
    }
    GetExitCodeProcess(process_, status);
    return true;
  }

  // Waits for revlist.exe to wait for its key: it switches the input mode
  // of the console off while it reads. Gives the mode from before; false,
  // with a message, where revlist.exe ends or never waits.
  [[nodiscard]] bool wait_for_the_wait(DWORD* before) const {
    if (!console_input_mode(before)) return false;
    DWORD mode = *before;
    for (DWORD waited = 0; mode == *before; waited += kPollMs) {
      if (!running() || waited >= kRunLimitMs) {
        std::fprintf(stderr, "revlist.exe %s, and never waited with the input mode changed\n",
                     running() ? "runs on" : "ended");
        return false;
      }
      Sleep(kPollMs);
      if (!console_input_mode(&mode)) return false;
    }
    std::printf("\nrevlist.exe waits, the console's input mode 0x%lx, before 0x%lx\n", mode,
                *before);
    return true;
  }

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

STARTUPINFOW startup_info() {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return startup;
}

bool expect_status_0(const Child& child) {
  DWORD status = 0;
  if (!child.wait_for_end(&status)) return false;
  if (status != 0) {
    std::fprintf(stderr, "revlist.exe ended with exit status %lu\n", status);
    return false;
  }
  std::printf("revlist.exe ended with exit status 0\n");
  return true;
}

// A file that a child inherits as a standard handle.
HANDLE inheritable(const wchar_t* path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  HANDLE file = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, creation,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %ls: error %lu\n", path, GetLastError());
  }
  return file;
}

// How a launcher starts revlist.exe: the flags of CreateProcess, and the
// window's show state where it names one.
struct Start {
  DWORD flags;
  bool hidden;  // STARTF_USESHOWWINDOW with SW_HIDE
  bool waits;   // for a key that can come; or it ends by itself
};

// Whether revlist.exe still runs, waiting, a while after its start.
bool still_waits(const Child& child) {
  constexpr DWORD kWaitMs = 3000;  // far past its output
  Sleep(kWaitMs);
  if (!child.running()) {
    std::fprintf(stderr, "revlist.exe ended within %lu ms, without a key\n", kWaitMs);
    return false;
  }
  std::printf("revlist.exe still waits after %lu ms\n", kWaitMs);
  return true;
}

// revlist.exe with standard input NUL and standard output `output`: it ends
// by itself with exit status 0, or it waits, as `start` says.
int run_without_keyboard(const wchar_t* exe, HANDLE output, Start start) {
  HANDLE nul = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  if (nul == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) return 1;
  STARTUPINFOW startup = startup_info();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = output;
  startup.hStdError = output;
  if (start.hidden) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  const Child child(exe, start.flags, startup);
  CloseHandle(nul);
  const bool ended = child.started() && (start.waits ? still_waits(child) : expect_status_0(child));
  LARGE_INTEGER size = {};
  GetFileSizeEx(output, &size);
  std::printf("standard output got %lld bytes\n", size.QuadPart);
  CloseHandle(output);
  return ended ? 0 : 1;
}

// A key pressed and let go, as the console's keyboard gives it.
bool write_key(wchar_t key) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD records[2] = {};
  for (INPUT_RECORD& record : records) {
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(std::towupper(key));
    record.Event.KeyEvent.uChar.UnicodeChar = key;
  }
  records[0].Event.KeyEvent.bKeyDown = TRUE;
  DWORD written = 0;
  const bool ok = input != INVALID_HANDLE_VALUE &&
                  WriteConsoleInputW(input, records, 2, &written) != FALSE && written == 2;
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!ok) std::fprintf(stderr, "cannot write a key into the console: error %lu\n", GetLastError());
  return ok;
}

// Attaches this process to the console of `child`, which may not be there
// yet when CreateProcess returns.
bool attach_to_console_of(const Child& child) {
  FreeConsole();
  for (DWORD waited = 0; AttachConsole(child.id()) == FALSE; waited += kPollMs) {
    if (!child.running() || waited >= kRunLimitMs) {
      std::fprintf(stderr, "cannot attach to the console of revlist.exe: error %lu\n",
                   GetLastError());
      return false;
    }
    Sleep(kPollMs);
  }
  return true;
}

int run_in_hidden_console(const wchar_t* exe) {
  const Child child(exe, CREATE_NO_WINDOW, startup_info());
  if (!child.started() || !attach_to_console_of(child)) return 1;
  DWORD before = 0;
  if (!child.wait_for_the_wait(&before) || !write_key(L'x')) return 1;
  return expect_status_0(child) ? 0 : 1;
}

// A key as its records give it: its virtual-key code and scan code, the
// character it carries, and the modifiers held. The console runtime's
// _getch takes a press with no character by its scan code alone.
struct Key {
  WORD code;
  WORD scan;
  wchar_t character;
  DWORD state = 0;
};

INPUT_RECORD key_record(bool down, const Key& key) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key.code;
  record.Event.KeyEvent.wVirtualScanCode = key.scan;
  record.Event.KeyEvent.uChar.UnicodeChar = key.character;
  record.Event.KeyEvent.dwControlKeyState = key.state;
  return record;
}

INPUT_RECORD mouse_record(const MOUSE_EVENT_RECORD& event) {
  INPUT_RECORD record = {};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent = event;
  return record;
}

// Records that come together, after a pause.
struct Group {
  DWORD pause_ms;
  std::vector<INPUT_RECORD> records;
};

// The groups of a scenario of the usage above; none for an unknown one.
// Where `waits_before_last` comes back true, revlist.exe must still wait
// before the last group.
std::vector<Group> scenario(const std::wstring& name, bool* waits_before_last) {
  constexpr DWORD kAlt = LEFT_ALT_PRESSED;
  constexpr DWORD kTypingMs = 150;
  *waits_before_last = false;
  if (name == L"alt-keypad") {
    // As the keyboard gives it, Num Lock on: the digits with their scan
    // codes and no character, the character with Alt's release.
    constexpr DWORD kAltNum = kAlt | NUMLOCK_ON;
    return {{0, {key_record(true, {VK_MENU, 0x38, 0, kAltNum})}},
            {kTypingMs, {key_record(true, {VK_NUMPAD6, 0x4D, 0, kAltNum})}},
            {kTypingMs, {key_record(false, {VK_NUMPAD6, 0x4D, 0, kAltNum})}},
            {kTypingMs, {key_record(true, {VK_NUMPAD5, 0x4C, 0, kAltNum})}},
            {kTypingMs, {key_record(false, {VK_NUMPAD5, 0x4C, 0, kAltNum})}},
            {kTypingMs, {key_record(false, {VK_MENU, 0x38, L'A', NUMLOCK_ON})}}};
  }
  if (name == L"surrogates") {  // U+1F600, as a touch keyboard or an input method sends it
    return {
        {0, {key_record(true, {VK_PACKET, 0, 0xD83D}), key_record(false, {VK_PACKET, 0, 0xD83D})}},
        {60,
         {key_record(true, {VK_PACKET, 0, 0xDE00}), key_record(false, {VK_PACKET, 0, 0xDE00})}}};
  }
  if (name == L"press-only") return {{0, {key_record(true, {'X', 0x2D, L'x'})}}};
  if (name == L"half-only") {
    return {
        {0, {key_record(true, {VK_PACKET, 0, 0xD83D}), key_record(false, {VK_PACKET, 0, 0xD83D})}}};
  }
  if (name == L"not-keys") {
    INPUT_RECORD focus = {};
    focus.EventType = FOCUS_EVENT;
    focus.Event.FocusEvent.bSetFocus = TRUE;
    INPUT_RECORD menu = {};
    menu.EventType = MENU_EVENT;
    INPUT_RECORD size = {};
    size.EventType = WINDOW_BUFFER_SIZE_EVENT;
    size.Event.WindowBufferSizeEvent.dwSize = {100, 30};
    *waits_before_last = true;
    return {
        {0,
         {mouse_record({{12, 5}, 0, 0, MOUSE_MOVED}),
          mouse_record({{12, 5}, FROM_LEFT_1ST_BUTTON_PRESSED, 0, 0}),
          mouse_record({{12, 5}, 0, 0, 0}), mouse_record({{12, 5}, 0x00780000, 0, MOUSE_WHEELED}),
          focus, menu, size, key_record(false, {'Q', 0x10, L'q'}),
          key_record(true, {VK_SHIFT, 0x2A, 0, SHIFT_PRESSED}),
          key_record(false, {VK_SHIFT, 0x2A, 0}),
          key_record(true, {VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED}),
          key_record(false, {VK_CONTROL, 0x1D, 0}), key_record(true, {VK_MENU, 0x38, 0, kAlt}),
          key_record(false, {VK_MENU, 0x38, 0})}},
        {0, {key_record(true, {'X', 0x2D, L'x'}), key_record(false, {'X', 0x2D, L'x'})}}};
  }
  return {};
}

bool write_records(const std::vector<INPUT_RECORD>& records) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  const auto count = static_cast<DWORD>(records.size());
  const bool ok = input != INVALID_HANDLE_VALUE &&
                  WriteConsoleInputW(input, records.data(), count, &written) != FALSE &&
                  written == count;
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!ok)
    std::fprintf(stderr, "cannot write records into the console: error %lu\n", GetLastError());
  return ok;
}

// Whether the console's input holds nothing more; what it holds is said.
bool input_left_empty() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD left = 0;
  INPUT_RECORD records[64];
  const bool read =
      input != INVALID_HANDLE_VALUE && PeekConsoleInputW(input, records, 64, &left) != FALSE;
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!read) {
    std::fprintf(stderr, "cannot read the console's input: error %lu\n", GetLastError());
    return false;
  }
  for (DWORD i = 0; i < left; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      std::fprintf(stderr, "left for the next program: key %s, key code 0x%x, character U+%04X\n",
                   record.Event.KeyEvent.bKeyDown != FALSE ? "pressed" : "let go",
                   record.Event.KeyEvent.wVirtualKeyCode,
                   static_cast<unsigned>(record.Event.KeyEvent.uChar.UnicodeChar));
    } else {
      std::fprintf(stderr, "left for the next program: a record of type %u\n",
                   static_cast<unsigned>(record.EventType));
    }
  }
  std::printf("the console's input holds %lu records after the run\n", left);
  return left == 0;
}

int run_with_records(const wchar_t* exe, const std::wstring& name) {
  bool waits_before_last = false;
  const std::vector<Group> groups = scenario(name, &waits_before_last);
  if (groups.empty()) {
    std::fprintf(stderr, "no scenario %ls\n", name.c_str());
    return 2;
  }
  const Child child(exe, CREATE_NO_WINDOW, startup_info());
  DWORD before = 0;
  if (!child.started() || !attach_to_console_of(child) || !child.wait_for_the_wait(&before)) {
    return 1;
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    Sleep(groups[i].pause_ms);
    if (i + 1 == groups.size() && waits_before_last) {
      Sleep(500);
      if (!child.running()) {
        std::fprintf(stderr, "records that are no key ended the wait\n");
        return 1;
      }
    }
    if (!write_records(groups[i].records)) return 1;
  }
  const bool ended = expect_status_0(child);
  return ended && input_left_empty() ? 0 : 1;
}

// revlist.exe with standard output a pipe on which every write succeeds
// having written nothing: a pipe in non-blocking mode (PIPE_NOWAIT), full,
// that nobody reads; standard error `error`, a file. Gives its exit
// status, or kNotEnded.
int run_with_output_taking_nothing(const wchar_t* exe, HANDLE error) {
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof *name, L"\\\\.\\pipe\\revlist-takes-nothing-%lu",
                GetCurrentProcessId());
  HANDLE reader = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096,
                                   4096, 0, nullptr);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  HANDLE writer = CreateFileW(name, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, &attributes,
                              OPEN_EXISTING, 0, nullptr);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (reader == INVALID_HANDLE_VALUE || writer == INVALID_HANDLE_VALUE ||
      SetNamedPipeHandleState(writer, &mode, nullptr, nullptr) == FALSE) {
    std::fprintf(stderr, "cannot make a pipe: error %lu\n", GetLastError());
    return kNotEnded;
  }
  // Full: a write to it succeeds, and takes nothing.
  const char filler[512] = {};
  DWORD written = 0;
  DWORD filled = 0;
  while (WriteFile(writer, filler, sizeof filler, &written, nullptr) != FALSE && written > 0) {
    filled += written;
  }
  if (WriteFile(writer, filler, 1, &written, nullptr) == FALSE || written != 0) {
    std::fprintf(stderr, "the full pipe does not take nothing: error %lu, %lu written\n",
                 GetLastError(), written);
    return kNotEnded;
  }
  std::printf("the pipe is full after %lu bytes, and a write to it succeeds taking nothing\n",
              filled);
  HANDLE nul = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  if (nul == INVALID_HANDLE_VALUE || error == INVALID_HANDLE_VALUE) return kNotEnded;
  STARTUPINFOW startup = startup_info();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writer;
  startup.hStdError = error;
  const Child child(exe, 0, startup);
  CloseHandle(nul);
  CloseHandle(error);
  DWORD status = 0;
  if (!child.started() || !child.wait_for_end(&status)) return kNotEnded;
  std::printf("revlist.exe ended with exit status %lu\n", status);
  return static_cast<int>(status);
}

// This process stays, to look at the console afterwards.
BOOL WINAPI stay(DWORD /*event*/) { return TRUE; }

int stop_with_ctrl_c(const wchar_t* exe) {
  SetConsoleCtrlHandler(stay, TRUE);
  const Child child(exe, 0, startup_info());
  DWORD before = 0;
  if (!child.started() || !child.wait_for_the_wait(&before)) return 1;
  if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == FALSE) {
    std::fprintf(stderr, "cannot send Ctrl-C: error %lu\n", GetLastError());
    return 1;
  }
  DWORD status = 0;
  DWORD after = 0;
  if (!child.wait_for_end(&status) || !console_input_mode(&after)) return 1;
  std::printf("Ctrl-C ended revlist.exe with exit status 0x%lx; the input mode 0x%lx\n", status,
              after);
  if (after != before) {
    std::fprintf(stderr, "Ctrl-C left the console's input mode at 0x%lx, not 0x%lx\n", after,
                 before);
    return 1;
  }
  return 0;
}

// The fixed file version of the resource, as A.B.C.D.
std::wstring fixed_file_version(const void* info) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info, L"\\", reinterpret_cast<void**>(&fixed), &length) == FALSE ||
      length < sizeof *fixed) {
    return {};
  }
  return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
         std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
         std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
         std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

// The string `name` in the first language that the resource lists.
std::wstring version_string(const void* info, const std::wstring& name) {
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                     &length) == FALSE ||
      length < sizeof *translation) {
    return {};
  }
  wchar_t block[32];
  std::swprintf(block, sizeof block / sizeof *block, L"\\StringFileInfo\\%04x%04x\\",
                translation->language, translation->code_page);
  wchar_t* value = nullptr;
  if (VerQueryValueW(info, (block + name).c_str(), reinterpret_cast<void**>(&value), &length) ==
          FALSE ||
      length == 0) {
    return {};
  }
  return value;
}

// Whether GetFileVersionInfo gives each NAME=VALUE of `expected` for `exe`.
int check_version(const wchar_t* exe, const std::vector<std::wstring>& expected) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  std::vector<char> info(size);
  if (size == 0 || GetFileVersionInfoW(exe, 0, size, info.data()) == FALSE) {
    std::fprintf(stderr, "%ls has no version information: error %lu\n", exe, GetLastError());
    return 1;
  }
  int failures = 0;
  for (const std::wstring& pair : expected) {
    const std::wstring name = pair.substr(0, pair.find(L'='));
    const std::wstring value = pair.substr(std::min(name.size() + 1, pair.size()));
    const std::wstring found = name == L"FixedFileVersion" ? fixed_file_version(info.data())
                                                           : version_string(info.data(), name);
    std::printf("%ls: %ls\n", name.c_str(), found.c_str());
    if (found != value) {
      std::fprintf(stderr, "%ls is not %ls\n", name.c_str(), value.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  const std::pair<const wchar_t*, Start> starts[] = {
      {L"no-window", {CREATE_NO_WINDOW, false, false}},
      {L"no-console", {DETACHED_PROCESS, false, false}},
      {L"hidden-window", {CREATE_NEW_CONSOLE, true, false}},
      // Keys can reach a console that another process shares.
      {L"hidden-shared-window", {0, true, true}},
  };
  for (const auto& [name, start] : starts) {
    if (args.size() == 3 && args[0] == name) {
      HANDLE output = inheritable(argv[3], GENERIC_WRITE, CREATE_ALWAYS);
      return run_without_keyboard(argv[2], output, start);
    }
  }
  if (args.size() == 2 && args[0] == L"hidden-console") return run_in_hidden_console(argv[2]);
  if (args.size() == 2 && args[0] == L"ctrl-c") return stop_with_ctrl_c(argv[2]);
  if (args.size() == 3 && args[0] == L"records") return run_with_records(argv[2], args[2]);
  if (args.size() == 3 && args[0] == L"takes-nothing") {
    return run_with_output_taking_nothing(argv[2],
                                          inheritable(argv[3], GENERIC_WRITE, CREATE_ALWAYS));
  }
  if (args.size() >= 3 && args[0] == L"version") {
    return check_version(argv[2], std::vector<std::wstring>(args.begin() + 2, args.end()));
  }
  std::fprintf(stderr,
               "usage: launcher no-window|no-console|hidden-window|hidden-shared-window\n"
               "           EXE OUTPUT\n"
               "       launcher hidden-console|ctrl-c EXE\n"
               "       launcher records EXE alt-keypad|surrogates|not-keys|press-only|half-only\n"
               "       launcher takes-nothing EXE ERROR\n"
               "       launcher version EXE NAME=VALUE...\n");
  return 2;
}
