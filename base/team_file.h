// Reading a file the game team put beside the program: setup.ini and the
// picture it names. The folder belongs to whoever installed the game, and
// whatever holds a name there may be hostile: a link, a FIFO whose other
// end never opens, a device that never ends, a file of gigabytes.
#ifndef BASE_TEAM_FILE_H_
#define BASE_TEAM_FILE_H_

#include <cstddef>
#include <string>
#include <vector>

// The platform's own form of a path or a text: UTF-16 on Windows, UTF-8
// on Linux.
#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;
#endif
using FolderName = NativeString;

// The folder of the running program's file (not the working folder), where
// setup.ini stands beside setup.exe. False when the platform cannot say.
bool ProgramFolder(FolderName* folder);

// Whether `folder` names a folder (a link to one counts: the person who
// names it chose it).
bool IsFolder(const FolderName& folder);

// UTF-8 text (a folder's name, a text of setup.ini) in the platform's own
// form; empty for an empty or invalid text.
NativeString NativeFromUtf8(const std::string& text);

// "larger than 64 KiB": a refusal's words for a file past `limit` bytes.
inline std::string LargerThan(size_t limit) {
  if (limit % (1024 * 1024) == 0) return "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
  if (limit % 1024 == 0) return "larger than " + std::to_string(limit / 1024) + " KiB";
  return "larger than " + std::to_string(limit) + " bytes";
}

enum class TeamFileRead {
  kRead,     // *bytes holds the whole file
  kMissing,  // nothing has the name: the file is optional, so no fault
  kRefused,  // *reason says why, in a short English phrase
};

// Reads `name` (UTF-8, a file name without a folder) in `folder` whole when
// it is a regular file on a disk of at most `limit` bytes. A link is not
// followed but refused, as are a folder, a FIFO or device (opened without
// waiting for a writer) and a larger file; the file is read no further
// than `limit` bytes and one more, so a file that grows meanwhile is
// refused too. *bytes is empty unless kRead.
TeamFileRead ReadTeamFile(const FolderName& folder, const std::string& name, size_t limit,
                          std::vector<unsigned char>* bytes, std::string* reason);

#endif  // BASE_TEAM_FILE_H_
