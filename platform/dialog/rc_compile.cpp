// rc_compile SCRIPT.rc OUTPUT.cpp
//
// Turns a program's resource script into a C++ source that defines and
// registers its dialog templates and bitmaps for the Linux dialog host, so
// the one script describes the layout on every platform.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog/rc_script.h"

namespace {

// Binary mode and stream buffer iterators keep the bytes as they are, blanks and line ends
// included. An empty file is a success here; main refuses it for bitmaps only.
bool ReadWholeFile(const std::string& path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// "res/setup.rc" gives "res" and a bare "setup.rc" gives ".", so main can always put "/" and a
// file name behind it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Returns 2 for a wrong command line and 1 for a failed read, parse or write. The output is opened
// only after the script and its bitmaps have been read, so an earlier failure leaves an existing
// output file as it was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rc_compile SCRIPT.rc OUTPUT.cpp\n");
    return 2;
  }
  const std::string scriptPath = argv[1];
  std::string text;
  if (!ReadWholeFile(scriptPath, &text)) {
    std::fprintf(stderr, "rc_compile: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  rc::Script script;
  std::string error;
  if (!rc::ParseScript(text, &script, &error)) {
    std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error.c_str());
    return 1;
  }
  std::vector<std::string> bitmaps;
  for (const rc::Bitmap& bitmap : script.bitmaps) {
    const std::string path = FolderOf(scriptPath) + "/" + bitmap.file;
    std::string bytes;
    if (!ReadWholeFile(path, &bytes) || bytes.empty()) {
      std::fprintf(stderr, "%s: cannot read the bitmap %s\n", scriptPath.c_str(), path.c_str());
      return 1;
    }
    // Keeps the script's order, because GenerateSource matches bytes to bitmaps by index.
    bitmaps.push_back(bytes);
  }
  const size_t slash = scriptPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? scriptPath : scriptPath.substr(slash + 1);
  const std::string source = rc::GenerateSource(script, name, bitmaps);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << source;
  // Closing flushes the buffer, so the test below also sees an error that appears only then.
  out.close();
  if (!out) {
    std::fprintf(stderr, "rc_compile: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
