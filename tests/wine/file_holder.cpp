// A second program at a file, for the standard-user Wine test
// (standard_user_cache_test.sh):
//   file_holder hold PATH all|nodelete PROGRAM ARGS...
//       opens PATH for reading and writing, sharing reading, writing and
//       (with `all`) deleting, as an editor or a backup program holds a
//       file; runs PROGRAM with ARGS meanwhile (its output this program's)
//       and exits with its exit code once it has closed PATH
//   file_holder short PATH
//       prints PATH's short (8.3) form in UTF-8
//   file_holder in FOLDER PROGRAM ARGS...
//       runs PROGRAM with ARGS in FOLDER spelt exactly so (a short name, say),
//       its output this program's, and exits with its exit code
// Exits 1, saying why, when the file cannot be opened or named. Paths are
// taken in wide characters, so a name outside the code page arrives whole.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  char out[4096];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof(out), nullptr, nullptr);
  return length > 0 ? std::string(out) : std::string();
}

// The arguments from `first` on as one command line, each quoted.
std::wstring CommandLine(wchar_t** argv, int first, int count) {
  std::wstring line;
  for (int i = first; i < count; ++i) {
    if (!line.empty()) line += L' ';
    line += L'"';
    line += argv[i];
    line += L'"';
  }
  return line;
}

// Runs the program the arguments from `first` on name, its output ours;
// its exit code.
int Run(wchar_t** argv, int first, int count) {
  std::wstring line = CommandLine(argv, first, count);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::fflush(stdout);
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("cannot start %s: error %lu\n", Utf8(line.c_str()).c_str(), GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int RunIn(const wchar_t* folder, wchar_t** argv, int first, int count) {
  if (!SetCurrentDirectoryW(folder)) {
    std::printf("cannot enter %s: error %lu\n", Utf8(folder).c_str(), GetLastError());
    return 1;
  }
  return Run(argv, first, count);
}

int Hold(const wchar_t* path, const wchar_t* sharing, wchar_t** argv, int first, int count) {
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (std::wcscmp(sharing, L"all") == 0) share |= FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %s: error %lu\n", Utf8(path).c_str(), GetLastError());
    return 1;
  }
  const int code = Run(argv, first, count);
  CloseHandle(file);
  return code;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv != nullptr && count >= 5 && std::wcscmp(argv[1], L"hold") == 0) {
    return Hold(argv[2], argv[3], argv, 4, count);
  }
  if (argv != nullptr && count == 3 && std::wcscmp(argv[1], L"short") == 0) {
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(argv[2], shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
      std::printf("no short name for %s: error %lu\n", Utf8(argv[2]).c_str(), GetLastError());
      return 1;
    }
    std::printf("%s\n", Utf8(shortPath).c_str());
    return 0;
  }
  if (argv != nullptr && count >= 4 && std::wcscmp(argv[1], L"in") == 0) return RunIn(argv[2], argv, 3, count);
  std::fprintf(stderr,
               "usage: file_holder hold PATH all|nodelete PROGRAM ARGS... | short PATH | in FOLDER PROGRAM ARGS...\n");
  return 1;
}
