/*
 * Turns the layer's record of how it opened d3dx.dat into indented lines for a reader, and into
 * the single path a caller can go on to load. Both public functions work only from the results in
 * the CCacheUse they are given and open no file themselves. Failure codes pass through one helper,
 * which puts known ones into words and keeps the hex code beside them.
 */
#include "tools/devinfo/cache_use.h"

#include <cstdio>

namespace devinfo {
namespace {

std::string Code(HRESULT result) {
  char text[16];
  // Ten characters and the terminator fit the 16 bytes; ERROR_ACCESS_DENIED, for one, comes out as
  // 0x80070005.
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(result));
  return text;
}

std::string Reason(HRESULT result) {
  if (result == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) return "access denied, " + Code(result);
  if (result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) {
    return "another program holds it, " + Code(result);
  }
  if (result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) return "no such folder, " + Code(result);
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return "there is none, " + Code(result);
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_INVALID)) return "it is no cache, " + Code(result);
  if (result == HRESULT_FROM_WIN32(ERROR_DIRECTORY)) {
    return "its folder's name is taken by a link or a file, " + Code(result);
  }
  return Code(result);
}

}  // namespace

std::string CacheFileInUse(const CCacheUse& use) {
  if (use.userTried) return SUCCEEDED(use.userResult) ? use.userPath : "";
  // The read result counts only once a read was tried.
  if (SUCCEEDED(use.windowsResult) || (use.windowsReadTried && SUCCEEDED(use.windowsReadResult))) {
    return use.windowsPath;
  }
  return "";
}

std::string CacheUseText(const CCacheUse& use) {
  if (!use.tried) return "  the layer did not open d3dx.dat on this run\n";
  const std::string shared = use.windowsPath[0] != '\0' ? use.windowsPath : "(no Windows directory)";
  if (SUCCEEDED(use.windowsResult)) {
    return "  in use: " + shared + "\n  why: the machine's shared cache in the Windows directory\n";
  }
  // Must return before the general case below, whose text would blame the user's rights for a file
  // that is merely held.
  if (use.windowsResult == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) {
    return "  in use: none on this run\n  why: " + shared + ": " + Reason(use.windowsResult) +
           "; everything was measured and nothing stored\n";
  }
  std::string text;
  const bool readShared = use.windowsReadTried && SUCCEEDED(use.windowsReadResult);
  if (use.userTried && SUCCEEDED(use.userResult)) {
    text = "  in use: " + std::string(use.userPath) + (readShared ? " and, read only, " + shared : "") +
           "\n";
  } else if (readShared) {
    text = "  in use: " + shared + ", read only\n";
  } else {
    text = "  in use: none on this run\n";
  }
  // Here the shared file has failed to open for some reason other than a sharing violation. With
  // access denied, a readable shared file and a working user file, the text is four lines: both
  // paths, this reason, and one line for each file.
  text += "  why: " + shared + " cannot be written by this user: " + Reason(use.windowsResult) + "\n";
  if (use.windowsReadTried) {
    text += readShared ? "  the shared file is read for what it holds; nothing it holds is measured\n"
                       : "  the shared file cannot be read either: " + Reason(use.windowsReadResult) + "\n";
  }
  if (use.userTried) {
    text += SUCCEEDED(use.userResult)
                ? "  this user's own file keeps what the shared one lacks\n"
                : "  this user's own file cannot be opened either: " +
                      (use.userPath[0] != '\0' ? std::string(use.userPath) + ": " : std::string()) +
                      Reason(use.userResult) + "; nothing is stored\n";
  }
  return text;
}

}  // namespace devinfo
