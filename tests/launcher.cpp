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
//   launcher ctrl-c EXE
//       revlist.exe in this console, which must take keys; once it waits,
//       Ctrl-C to every process of the console: revlist.exe ends, and the
//       console's input mode is what it was before. (Wine 8 cannot send
//       Ctrl-Break so, and a closed console leaves no mode to look at.)
//   launcher version EXE NAME=VALUE...
//       the version resource as GetFileVersionInfo reads it: each string
//       NAME is VALUE; FixedFileVersion=A.B.C.D is the fixed file version
//
// Exit status 0 when the check holds, 1 when it does not, 2 for a wrong
// command line.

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

  // Waits for revlist.exe to wait for its key: _getch switches the input mode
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

int run_in_hidden_console(const wchar_t* exe) {
  const Child child(exe, CREATE_NO_WINDOW, startup_info());
  if (!child.started()) return 1;
  // Its console may not be there yet when CreateProcess returns.
  FreeConsole();
  for (DWORD waited = 0; AttachConsole(child.id()) == FALSE; waited += kPollMs) {
    if (!child.running() || waited >= kRunLimitMs) {
      std::fprintf(stderr, "cannot attach to the console of revlist.exe: error %lu\n",
                   GetLastError());
      return 1;
    }
    Sleep(kPollMs);
  }
  DWORD before = 0;
  if (!child.wait_for_the_wait(&before) || !write_key(L'x')) return 1;
  return expect_status_0(child) ? 0 : 1;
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
  if (args.size() >= 3 && args[0] == L"version") {
    return check_version(argv[2], std::vector<std::wstring>(args.begin() + 2, args.end()));
  }
  std::fprintf(stderr,
               "usage: launcher no-window|no-console|hidden-window|hidden-shared-window\n"
               "           EXE OUTPUT\n"
               "       launcher hidden-console|ctrl-c EXE\n"
               "       launcher version EXE NAME=VALUE...\n");
  return 2;
}
