// program_resources: prints what Windows itself reads from a program's or a
// DLL's resources, for tests/wine/program_resources_test.sh to check.
//
//   program_resources.exe FILE...         version information, and for a
//                                         program its manifest's activation
//                                         context
//   program_resources.exe --dialog SETUP  starts SETUP, waits for its dialog
//                                         and names the comctl32 it loaded
//   program_resources.exe --wide-version FILE  its version information as
//                                         the wide calls read it, in UTF-8
//
// One "FILE: key: value" line per fact; exit 0 when every file could be
// read, 1 otherwise (the lines say what was missing).
#include <windows.h>
#include <commctrl.h>
#include <imagehlp.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Counted up by Missing alone. Both main and PrintDialogControls turn a nonzero count into exit
// code 1, so reporting something as missing is enough to fail the run.
int g_failures = 0;

void Fact(const char* file, const char* key, const std::string& value) {
  std::printf("%s: %s: %s\n", file, key, value.c_str());
}

// Callers pass GetLastError() as an argument, so the code is fetched before printf could change
// it; they pass 0 where no system call failed.
void Missing(const char* file, const char* what, DWORD error) {
  std::printf("%s: missing: %s (error %lu)\n", file, what, static_cast<unsigned long>(error));
  ++g_failures;
}

// Each DWORD packs two 16-bit parts, the upper one first: 0x00010002 and 0x00030004 give 1.2.3.4.
std::string Dotted(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(high)),
                static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                static_cast<unsigned long>(LOWORD(low)));
  return text;
}

std::string GuidText(const GUID& guid) {
  // The braces, dashes and 32 hex digits take 38 characters, and the terminator makes 39.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

// A missing version block, fixed part or translation ends the function, while a missing string is
// reported and the remaining ones are still read.
void PrintVersionInformation(const char* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) return Missing(file, "version information", GetLastError());
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(file, 0, size, data.data())) {
    return Missing(file, "version information", GetLastError());
  }
  // VerQueryValueA hands back pointers into data rather than copies, so data has to outlive fixed,
  // translations and value.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The order of the tests matters: dwSignature is read only once the value is known to be long
  // enough to hold it.
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof(*fixed) || fixed->dwSignature != 0xFEEF04BD) {
    return Missing(file, "fixed version information", GetLastError());
  }
  Fact(file, "fixed file version", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  Fact(file, "fixed product version", Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  Fact(file, "file type", fixed->dwFileType == VFT_APP ? "program"
                          : fixed->dwFileType == VFT_DLL ? "dll"
                                                         : "other");

  // The translation value is an array of these pairs; only the first pair is used, and it selects
  // the string table read below.
  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    return Missing(file, "translation", GetLastError());
  }
  for (const char* name : {"FileDescription", "FileVersion", "ProductName", "ProductVersion",
                           "OriginalFilename", "InternalName"}) {
    char query[128];
    // Language and code page, four hex digits each, name the string table: 0x0409 and 0x04b0 give
    // 040904b0.
    std::snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\%s", translations->language,
                  translations->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) ||
        value == nullptr) {
      Missing(file, name, GetLastError());
      continue;
    }
    // strnlen stops at the terminator or at the reported length, whichever comes first, so the
    // text carries no trailing null and an unterminated value is not overrun.
    Fact(file, name, std::string(value, strnlen(value, length)));
  }
}

// The version information as the wide calls read it (GetFileVersionInfoW,
// VerQueryValueW), its texts in UTF-8: what a branded copy's properties
// show, in any script.
void PrintWideVersionInformation(const char* file) {
  // Each char is widened by itself, with no code page decoding, which is exact for ASCII paths.
  std::wstring name(file, file + std::strlen(file));
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(name.c_str(), 0, size, data.data())) {
    return Missing(file, "version information", GetLastError());
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof(*fixed) ||
      fixed->dwSignature != 0xFEEF04BD) {
    return Missing(file, "fixed version information", GetLastError());
  }
  Fact(file, "fixed file version", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  DWORD header = 0, computed = 0;
  // Compares the checksum stored in the image header with one computed from the file's present
  // contents. A mismatch is printed as a fact and does not fail the run, whereas a file that
  // cannot be checked does; the strings are read in either case.
  if (MapFileAndCheckSumA(file, &header, &computed) != CHECKSUM_SUCCESS) {
    Missing(file, "checksum", GetLastError());
  } else {
    Fact(file, "checksum", header == computed ? "as the header says" : "not as the header says");
  }
  for (const wchar_t* key : {L"ProductName", L"CompanyName", L"FileVersion", L"LegalCopyright", L"FileDescription",
                             L"OriginalFilename"}) {
    // The table is fixed to US English and Unicode here instead of following the file's
    // translation value, so strings stored only under another table count as missing.
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t* value = nullptr;
    const std::string keyText(key, key + std::wcslen(key));
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
      Missing(file, keyText.c_str(), GetLastError());
      continue;
    }
    const std::wstring text(value, wcsnlen(value, length));
    // The first call has no buffer and only measures the UTF-8 size; the second fills a string of
    // that size. Because the length is passed explicitly, no terminator is counted or written. An
    // empty value measures 0 and stays an empty string.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    }
    Fact(file, keyText.c_str(), utf8);
  }
}

// The context Windows builds from the program's manifest when it starts it.
void PrintActivationContext(const char* file) {
  ACTCTXA request = {};
  request.cbSize = sizeof(request);
  // The flag tells CreateActCtxA that lpResourceName is set; ID 1 is the resource from which
  // Windows takes a program's manifest when it creates the process.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = file;
  request.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = CreateActCtxA(&request);
  if (context == INVALID_HANDLE_VALUE) return Missing(file, "manifest", GetLastError());

  // From here on no branch returns early, so the context is released exactly once, at the end, and
  // one failed query does not keep the others from running.
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel = {};
  if (QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &runLevel,
                   sizeof(runLevel), nullptr)) {
    Fact(file, "run level", runLevel.RunLevel == ACTCTX_RUN_LEVEL_AS_INVOKER ? "asInvoker"
                            : runLevel.RunLevel == ACTCTX_RUN_LEVEL_UNSPECIFIED
                                ? "unspecified"
                                : "other");
  } else {
    Missing(file, "run level", GetLastError());
  }

  // Two layouts of the answer exist: the first systems that knew the
  // query gave {GUID Id; DWORD Type} per element after a DWORD count;
  // Windows 10 and Wine 8 add a ULONGLONG MaxVersionTested, which aligns
  // the array to 8 and makes each element 32 bytes. The toolchain's header
  // has only the first, so read as that, Wine's answer looks empty; the
  // size written tells which one came back.
  alignas(8) unsigned char buffer[1024];
  SIZE_T written = 0;
  if (QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer,
                   sizeof(buffer), &written) &&
      written >= sizeof(DWORD) && written <= sizeof(buffer)) {
    DWORD count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    struct Layout {
      SIZE_T first, stride;
    };
    const Layout layouts[] = {{8, 32}, {4, 20}};
    const Layout* layout = nullptr;
    for (const Layout& candidate : layouts) {
      // With two elements the sizes are 8 + 32 * 2 = 72 and 4 + 20 * 2 = 44. No count makes both
      // sums equal, so at most one layout fits.
      if (written == candidate.first + candidate.stride * count) layout = &candidate;
    }
    if (layout == nullptr) {
      Missing(file, "compatibility information of a known layout", 0);
    } else {
      for (DWORD i = 0; i < count; ++i) {
        const unsigned char* element = buffer + layout->first + layout->stride * i;
        GUID id;
        DWORD type = 0;
        // The GUID and the type behind it lie at the same offsets within an element of either
        // layout, so only first and stride differ. Copying them out avoids reading the byte buffer
        // through pointers of other types.
        std::memcpy(&id, element, sizeof(id));
        std::memcpy(&type, element + sizeof(id), sizeof(type));
        // Elements of other types are passed over without counting as a failure.
        if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) Fact(file, "supported OS", GuidText(id));
      }
    }
  } else {
    Missing(file, "compatibility information", GetLastError());
  }

  // The DPI settings as the system reads them from the manifest's
  // windowsSettings, each under its own namespace.
  const struct {
    const wchar_t* space;
    const wchar_t* name;
    const char* key;
  } settings[] = {
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", "dpiAware"},
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", "dpiAwareness"},
  };
  for (const auto& setting : settings) {
    wchar_t value[128] = L"";
    SIZE_T length = 0;
    // This size is in wide characters, not bytes, hence the division.
    if (QueryActCtxSettingsW(0, context, setting.space, setting.name, value,
                             sizeof(value) / sizeof(value[0]), &length)) {
      char narrow[128] = "";
      // A length of -1 converts the terminator too, so narrow can be printed as a C string.
      WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow, sizeof(narrow), nullptr, nullptr);
      Fact(file, setting.key, narrow);
    } else {
      Missing(file, setting.key, GetLastError());
    }
  }

  // Under this context a program gets the comctl32 its manifest names; only
  // version 6 knows a button's ideal size.
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(context, &cookie)) {
    Missing(file, "activation", GetLastError());
  } else {
    // Loading the library and creating the button both have to happen between activation and
    // deactivation, since the context active on this thread decides which comctl32 and which
    // Button class they get.
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    char path[MAX_PATH] = "";
    if (comctl != nullptr) GetModuleFileNameA(comctl, path, sizeof(path));
    Fact(file, "comctl32 loaded from", path);
    // The window lacks WS_VISIBLE, so nothing appears on the screen; it exists only to answer the
    // message below.
    HWND button = CreateWindowExA(0, "Button", "OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
    SIZE ideal = {};
    const bool knowsIdealSize =
        button != nullptr && SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    Fact(file, "button ideal size", knowsIdealSize ? "known" : "unknown");
    // The button goes before the library, so that the code of its class is still loaded while it
    // handles its last messages.
    if (button != nullptr) DestroyWindow(button);
    if (comctl != nullptr) FreeLibrary(comctl);
    DeactivateActCtx(0, cookie);
  }
  ReleaseActCtx(context);
}

// Carries the wanted process into the EnumWindows callback and the match back out; found stays
// null until a window fits.
struct DialogSearch {
  DWORD processId;
  HWND found;
};

// Returning FALSE stops the enumeration at the first match. EnumWindows itself then returns FALSE
// as well, so the caller looks at found and not at that result.
BOOL CALLBACK FindDialogOf(HWND window, LPARAM parameter) {
  DialogSearch* search = reinterpret_cast<DialogSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[16] = "";
  GetClassNameA(window, className, sizeof(className));
  // #32770 is the system's window class for dialogs. A dialog that is not yet visible does not
  // match, which keeps the caller polling until it shows.
  if (owner == search->processId && std::strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The comctl32 that the running dialog's process loaded, found in its
// module list once the dialog shows.
int PrintDialogControls(const char* setup) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // The quotes keep a path with spaces together as the program's first argument; CreateProcessA
  // takes a non-const pointer, hence the local string.
  std::string commandLine = std::string("\"") + setup + "\"";
  if (!CreateProcessA(setup, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Missing(setup, "start", GetLastError());
    return 1;
  }
  DialogSearch search = {process.dwProcessId, nullptr};
  // 600 rounds of 50 ms allow the dialog about 30 seconds to show.
  for (int waited = 0; waited < 600 && search.found == nullptr; ++waited) {
    Sleep(50);
    EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&search));
  }
  if (search.found == nullptr) {
    Missing(setup, "dialog", 0);
  } else {
    HMODULE modules[512];
    DWORD bytes = 0;
    bool listed = false;
    if (EnumProcessModules(process.hProcess, modules, sizeof(modules), &bytes)) {
      // EnumProcessModules reports the bytes that all modules would need, which can be more than
      // the array holds, so the second bound keeps the index inside it.
      for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
        char path[MAX_PATH] = "";
        if (GetModuleFileNameExA(process.hProcess, modules[i], path, sizeof(path)) == 0) continue;
        const char* name = std::strrchr(path, '\\');
        // Only the base name is compared, ignoring case. The loop goes on after a match, so a
        // process with two copies of comctl32 loaded gets a line for each.
        if (name != nullptr && _stricmp(name + 1, "comctl32.dll") == 0) {
          Fact(setup, "dialog's comctl32", path);
          listed = true;
        }
      }
    }
    if (!listed) Missing(setup, "comctl32 in the dialog's process", GetLastError());
    // Posted instead of sent, so this program does not block while the dialog handles the message.
    PostMessageA(search.found, WM_CLOSE, 0, 0);
  }
  // Also reached when no dialog was found: the process then has another 30 seconds to end by
  // itself before it is terminated, which counts as a further failure.
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    Missing(setup, "exit after the dialog closed", 0);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

// Exit code 2 marks a wrong command line, apart from the 1 that stands for missing facts. Without
// a leading option, each argument is taken as a file, and a failure in one does not stop the next.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: program_resources FILE... | --dialog SETUP.EXE | --wide-version FILE\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--dialog") == 0) {
    if (argc != 3) return 2;
    return PrintDialogControls(argv[2]);
  }
  if (std::strcmp(argv[1], "--wide-version") == 0) {
    if (argc != 3) return 2;
    PrintWideVersionInformation(argv[2]);
    return g_failures == 0 ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i) {
    PrintVersionInformation(argv[i]);
    const size_t length = std::strlen(argv[i]);
    // The length test keeps the pointer inside the string and asks for at least one character
    // before the extension, so a bare ".exe" gets no manifest check while "a.EXE" does.
    if (length > 4 && _stricmp(argv[i] + length - 4, ".exe") == 0) PrintActivationContext(argv[i]);
  }
  return g_failures == 0 ? 0 : 1;
}
