// brand-setup: a copy of the release's setup.exe with a game's icon and
// version information, made with the platform's own resource calls on a
// copy that this program creates; the release's file is only read.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/brand_setup/icon_file.h"
#include "tools/brand_setup/pe_checksum.h"
#include "tools/brand_setup/stamp_options.h"
#include "tools/brand_setup/version_block.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;
// The resource types, in the wide calls' form (RT_ICON and the like are
// the ANSI calls').
const LPCWSTR kIcon = MAKEINTRESOURCEW(3);
const LPCWSTR kGroupIcon = MAKEINTRESOURCEW(14);
const LPCWSTR kVersion = MAKEINTRESOURCEW(16);
// A larger file is no setup.exe of ours, which is a few hundred KiB.
constexpr DWORD kMaxProgramBytes = 64 * 1024 * 1024;

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.c_str(), static_cast<int>(text.size()), &utf8[0], size,
                      nullptr, nullptr);
  return utf8;
}

std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

// The console shows UTF-8 where the team's texts or names need it.
void Say(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Reads a whole plain file of at most `limit` bytes; false with a reason.
bool ReadWholeFile(const std::wstring& name, DWORD limit, std::vector<uint8_t>* bytes, std::string* reason) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = "cannot be opened (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  LARGE_INTEGER size = {};
  bool read = false;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    *reason = "is no file";
  } else if (size.QuadPart > limit) {
    *reason = "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
  } else {
    bytes->assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD got = 0;
    read = bytes->empty() || (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) &&
                              got == bytes->size());
    if (!read) *reason = "cannot be read";
  }
  CloseHandle(file);
  return read;
}

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Whether `bytes` are a Windows program without a signature; false with a
// reason. Every field is read within the file.
bool IsUnsignedProgram(const std::vector<uint8_t>& bytes, std::string* reason) {
  *reason = "is no Windows program";
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const uint32_t header = Dword(bytes, 0x3C);
  // The signature, the file header (20 bytes) and the optional header's magic.
  if (header > bytes.size() || bytes.size() - header < 4 + 20 + 2) return false;
  if (Dword(bytes, header) != 0x00004550) return false;
  const uint16_t optionalSize = Word(bytes, header + 4 + 16);
  const size_t optional = header + 4 + 20;
  if (optionalSize > bytes.size() - optional) return false;
  const uint16_t magic = Word(bytes, optional);
  // Where the data directories start, and how many the header says it has.
  const size_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  if (directories == 0 || optionalSize < directories) return false;
  const uint32_t count = Dword(bytes, optional + directories - 4);
  constexpr uint32_t kSecurity = 4;
  if (count > kSecurity && optionalSize >= directories + 8 * (kSecurity + 1) &&
      Dword(bytes, optional + directories + 8 * kSecurity + 4) != 0) {
    *reason = "is signed: brand the release's unsigned setup.exe, then sign the copy";
    return false;
  }
  return true;
}

struct ResourceName {
  bool isId;
  WORD id;
  std::wstring text;
  LPCWSTR Pointer() const { return isId ? MAKEINTRESOURCEW(id) : text.c_str(); }
};

struct OldResource {
  LPCWSTR type;
  ResourceName name;
  WORD language;
};

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  ResourceName kept{IS_INTRESOURCE(name) != 0, 0, std::wstring()};
  if (kept.isId) {
    kept.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  } else {
    kept.text = name;
  }
  reinterpret_cast<std::vector<ResourceName>*>(found)->push_back(kept);
  return TRUE;
}

// The program's icons, icon groups and version information, which the copy
// loses, in the order the platform lists them.
std::vector<OldResource> ResourcesToReplace(const std::wstring& program) {
  std::vector<OldResource> old;
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return old;
  for (LPCWSTR type : {kGroupIcon, kIcon, kVersion}) {
    std::vector<ResourceName> names;
    EnumResourceNamesW(module, type, AddName, reinterpret_cast<LONG_PTR>(&names));
    for (const ResourceName& name : names) {
      std::vector<WORD> languages;
      EnumResourceLanguagesW(module, type, name.Pointer(), AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
      for (WORD language : languages) old.push_back(OldResource{type, name, language});
    }
  }
  FreeLibrary(module);
  return old;
}

bool WriteNewFile(const std::wstring& name, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (!ok) DeleteFileW(name.c_str());
  return ok;
}

// The team's resources in place of ours, in the copy `file`.
bool Replace(const std::wstring& file, const std::vector<OldResource>& old,
             const std::vector<brand_setup::IconImage>& icons, const std::vector<uint8_t>& version) {
  // The copy keeps the language its resources had, and its icon group's name.
  WORD language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  ResourceName group{true, 1, std::wstring()};
  for (const OldResource& resource : old) {
    if (resource.type == kGroupIcon) {
      language = resource.language;
      group = resource.name;
      break;
    }
  }
  HANDLE update = BeginUpdateResourceW(file.c_str(), FALSE);
  if (update == nullptr) return false;
  bool ok = true;
  for (const OldResource& resource : old) {
    ok = ok && UpdateResourceW(update, resource.type, resource.name.Pointer(), resource.language, nullptr, 0);
  }
  for (size_t i = 0; i < icons.size() && ok; ++i) {
    std::vector<uint8_t> bytes = icons[i].bytes;
    ok = UpdateResourceW(update, kIcon, MAKEINTRESOURCEW(i + 1), language, bytes.data(),
                         static_cast<DWORD>(bytes.size()));
  }
  std::vector<uint8_t> groupBytes = brand_setup::GroupIconResource(icons, 1);
  std::vector<uint8_t> versionBytes = version;
  ok = ok &&
       UpdateResourceW(update, kGroupIcon, group.Pointer(), language, groupBytes.data(),
                       static_cast<DWORD>(groupBytes.size())) &&
       UpdateResourceW(update, kVersion, MAKEINTRESOURCEW(VS_VERSION_INFO), language, versionBytes.data(),
                       static_cast<DWORD>(versionBytes.size()));
  return EndUpdateResourceW(update, ok ? FALSE : TRUE) && ok;
}

// The copy's header checksum, which the linker set for the release's file,
// made right for the copy's bytes.
bool StampChecksum(const std::wstring& file) {
  std::vector<uint8_t> bytes;
  std::string reason;
  size_t offset = 0;
  if (!ReadWholeFile(file, kMaxProgramBytes, &bytes, &reason) || !brand_setup::PeChecksumOffset(bytes, &offset)) {
    return false;
  }
  const uint32_t sum = brand_setup::PeChecksum(bytes, offset);
  const uint8_t field[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum >> 16),
                            static_cast<uint8_t>(sum >> 24)};
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at = {};
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD written = 0;
  const bool ok = SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) &&
                  WriteFile(handle, field, sizeof(field), &written, nullptr) && written == sizeof(field) &&
                  FlushFileBuffers(handle);
  CloseHandle(handle);
  return ok;
}

int Run(const brand_setup::StampOptions& options) {
  std::vector<uint8_t> iconBytes;
  std::string reason;
  std::vector<brand_setup::IconImage> icons;
  if (!ReadWholeFile(Wide(options.icon), brand_setup::kMaxIconFileBytes + 1, &iconBytes, &reason) ||
      !brand_setup::ReadIconFile(iconBytes.data(), iconBytes.data() + iconBytes.size(), &icons, &reason)) {
    Say(stderr, "brand-setup: " + options.icon + ": " + reason + "\n");
    return kExitRefused;
  }
  const std::wstring input = Wide(options.input);
  std::vector<uint8_t> program;
  if (!ReadWholeFile(input, kMaxProgramBytes, &program, &reason) || !IsUnsignedProgram(program, &reason)) {
    Say(stderr, "brand-setup: " + options.input + " " + reason + "\n");
    return kExitRefused;
  }
  const std::vector<OldResource> old = ResourcesToReplace(input);
  if (old.empty()) {
    Say(stderr, "brand-setup: " + options.input + " has no icon or version information to replace\n");
    return kExitRefused;
  }
  // The copy is made under a name of its own beside the output and takes
  // the output's name only once it is whole.
  const std::wstring output = Wide(options.output);
  const std::wstring partial = output + L".partial-" + std::to_wstring(GetCurrentProcessId());
  if (!WriteNewFile(partial, program)) {
    Say(stderr, "brand-setup: " + options.output + " cannot be written here (error " + std::to_string(GetLastError()) +
                    ")\n");
    return kExitFailed;
  }
  if (!Replace(partial, old, icons, brand_setup::VersionResource(options.texts)) || !StampChecksum(partial) ||
      !MoveFileExW(partial.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(partial.c_str());
    Say(stderr, "brand-setup: " + options.output + " could not be written (error " + std::to_string(error) + ")\n");
    return kExitFailed;
  }
  Say(stdout, "Wrote " + options.output + ": " + options.input + " with the icon of " + options.icon + " (" +
                  std::to_string(icons.size()) + " pictures) and the version information of " +
                  options.texts.product + " " + options.texts.version + ".\n" +
                  "Sign " + options.output + " now, if the game's files are signed: a signature made "
                  "before this step is not in the copy.\n");
  return kExitWritten;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(Utf8(argv[i]));
    if (arguments.back().empty() && argv[i][0] != 0) {
      std::fprintf(stderr, "brand-setup: argument %d is no valid text\n", i);
      return kExitRefused;
    }
  }
  const brand_setup::StampOptions options = brand_setup::ParseStampOptions(arguments);
  if (options.help) {
    Say(stdout, brand_setup::StampUsage());
    return kExitWritten;
  }
  if (!options.error.empty()) {
    Say(stderr, "brand-setup: " + options.error + "\n(brand-setup --help lists the options)\n");
    return kExitRefused;
  }
  return Run(options);
}
