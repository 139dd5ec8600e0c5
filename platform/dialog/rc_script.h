// Reading a resource script for the Linux dialog host, at build time.
//
// The subset read is what our programs' scripts use:
//   #include "file.h"  and  #include <windows.h>
//   NAME DIALOGEX x, y, width, height   with STYLE, EXSTYLE, CAPTION, FONT
//     and a BEGIN ... END (or { ... }) block of generic CONTROL statements
//   NAME BITMAP "file.bmp"
//   STRINGTABLE [LANGUAGE primary, sub] BEGIN id, "text" ... END
//   #pragma code_page(65001): the script's strings are UTF-8, which is how
//     they are read in any case; no other code page is taken
// Numbers, identifiers and style names are kept as C++ expression text, so
// the compiler resolves them with the same headers as the program's code.
// Anything else is refused with its line number rather than misread.
#ifndef PLATFORM_DIALOG_RC_SCRIPT_H_
#define PLATFORM_DIALOG_RC_SCRIPT_H_

#include <string>
#include <vector>

namespace rc {

struct Control {
  bool textIsString = true;
  std::string text;  // the string, or the expression of a resource number
  std::string id;
  std::string className;
  std::string style;
  std::string exStyle;  // "0" when not given
  std::string x, y, width, height;
};

struct Dialog {
  std::string id;
  std::string x, y, width, height;
  std::string style = "0";
  std::string exStyle = "0";
  std::string caption;
  std::string fontPointSize = "0";
  std::string fontName;
  std::vector<Control> controls;
};

struct Bitmap {
  std::string id;
  std::string file;  // as written, relative to the script
};

// One string of a string table; the table's language says which texts
// belong together, and the identifiers keep them apart.
struct StringEntry {
  std::string id;
  std::string text;  // UTF-8
};

struct Script {
  std::vector<std::string> includes;  // quoted includes, as written
  std::vector<Dialog> dialogs;
  std::vector<Bitmap> bitmaps;
  std::vector<StringEntry> strings;
};

// Parses `text`. On failure returns false and sets *error to
// "line N: what is wrong".
bool ParseScript(const std::string& text, Script* script, std::string* error);

// `value` as a C++ string literal.
std::string CppStringLiteral(const std::string& value);

// The C++ source that defines and registers the script's resources;
// `bitmapBytes` holds the contents of each bitmap's file, in order.
std::string GenerateSource(const Script& script, const std::string& scriptName,
                           const std::vector<std::string>& bitmapBytes);

}  // namespace rc

#endif  // PLATFORM_DIALOG_RC_SCRIPT_H_
