/*
 * Reads a subset of the resource script language and writes it out again as C++ source.
 * ParseScript has Tokenize split the whole text and hands the tokens to Parser, a
 * recursive-descent parser that looks one token ahead; both throw Failure, which ParseScript turns
 * into its error message. Expressions are not worked out here: they stay text until GenerateSource
 * puts them into the output, where the C++ compiler evaluates them with the headers the script
 * includes.
 */
#include "platform/dialog/rc_script.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <sstream>

namespace rc {
namespace {

// A kDirective token holds its whole line from the # on, and a kPunct token is a single character.
// One kEnd closes the list, so the parser can look at the current token without a bounds check.
enum class TokenKind { kWord, kString, kPunct, kDirective, kEnd };

struct Token {
  TokenKind kind;
  std::string text;
  // Counted from 1, for messages; no token spans lines.
  int line;
};

// Does not derive from std::exception, so a handler for that type would not catch it; ParseScript
// catches it by its own type.
class Failure {
 public:
  Failure(int line, std::string message) : line_(line), message_(std::move(message)) {}
  std::string What() const { return "line " + std::to_string(line_) + ": " + message_; }

 private:
  int line_;
  std::string message_;
};

// The cast is needed because isalnum is undefined for negative values, which bytes of UTF-8 text
// have where char is signed.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::vector<Token> Tokenize(const std::string& text) {
  std::vector<Token> tokens;
  int line = 1;
  // Stays true through blanks and comments, so an indented # still begins a directive. A # after
  // another token on its line ends in the unexpected character error.
  bool lineStart = true;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) throw Failure(line, "comment without its end");
      // i jumps over the comment, so its line ends are counted here to keep later messages on the
      // right line.
      for (size_t k = i; k < end; ++k) line += text[k] == '\n';
      i = end + 2;
      continue;
    }
    if (c == '#' && lineStart) {
      // The line feed is left for the main loop to count. A carriage return before it stays in the
      // text, where Directive's extraction treats it as a blank.
      const size_t end = text.find('\n', i);
      const std::string directive = text.substr(i, end == std::string::npos ? end : end - i);
      tokens.push_back({TokenKind::kDirective, directive, line});
      i = end == std::string::npos ? text.size() : end;
      continue;
    }
    lineStart = false;
    if (c == '"') {
      std::string value;
      size_t k = i + 1;
      // A branch that uses two characters advances k once itself and the loop does it again, so
      // `"a""b"` gives a"b. On leaving, k stands on the closing quote.
      for (;; ++k) {
        if (k >= text.size() || text[k] == '\n') throw Failure(line, "string without its end");
        if (text[k] == '"') {
          // A doubled quote stands for one quote character.
          if (k + 1 < text.size() && text[k + 1] == '"') {
            value += '"';
            ++k;
            continue;
          }
          break;
        }
        if (text[k] == '\\') {
          if (k + 1 >= text.size()) throw Failure(line, "string without its end");
          const char escaped = text[++k];
          if (escaped == 'n') {
            value += '\n';
          } else if (escaped == 't') {
            value += '\t';
          } else if (escaped == '\\' || escaped == '"') {
            value += escaped;
          } else {
            throw Failure(line, std::string("unsupported escape \\") + escaped);
          }
          continue;
        }
        // Other bytes are copied unchanged, which carries UTF-8 through to CppStringLiteral.
        value += text[k];
      }
      tokens.push_back({TokenKind::kString, value, line});
      i = k + 1;
      continue;
    }
    // Numbers are words too: 0x10L and WS_CHILD are one token each, and the parser tells them
    // apart by the first character.
    if (IsWordChar(c)) {
      size_t k = i;
      while (k < text.size() && IsWordChar(text[k])) ++k;
      tokens.push_back({TokenKind::kWord, text.substr(i, k - i), line});
      i = k;
      continue;
    }
    if (std::string(",|&+-~*/(){}").find(c) != std::string::npos) {
      tokens.push_back({TokenKind::kPunct, std::string(1, c), line});
      ++i;
      continue;
    }
    throw Failure(line, std::string("unexpected character '") + c + "'");
  }
  tokens.push_back({TokenKind::kEnd, "", line});
  return tokens;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Script Run() {
    Script script;
    while (Peek().kind != TokenKind::kEnd) {
      if (Peek().kind == TokenKind::kDirective) {
        Directive(Take(), &script);
        continue;
      }
      // Has to be tested before a name is taken, since a string table has none and would otherwise
      // be read as a resource called STRINGTABLE.
      if (PeekWord("STRINGTABLE")) {
        Take();
        StringTable(&script);
        continue;
      }
      const Token name = Take();
      if (name.kind != TokenKind::kWord) throw Failure(name.line, "a resource name was expected");
      const Token type = Take();
      if (type.kind == TokenKind::kWord && type.text == "DIALOGEX") {
        script.dialogs.push_back(DialogBody(name.text));
      } else if (type.kind == TokenKind::kWord && type.text == "BITMAP") {
        const Token file = Take();
        if (file.kind != TokenKind::kString) throw Failure(file.line, "BITMAP needs a file name");
        script.bitmaps.push_back({name.text, file.text});
      } else {
        throw Failure(type.line, "unsupported resource type '" + type.text +
                                     "' (DIALOGEX, BITMAP and STRINGTABLE are read)");
      }
    }
    return script;
  }

 private:
  const Token& Peek() const { return tokens_[position_]; }
  // Stays on kEnd however often it is called, which keeps Peek inside the list when a statement
  // breaks off early.
  Token Take() {
    Token token = tokens_[position_];
    if (token.kind != TokenKind::kEnd) ++position_;
    return token;
  }
  bool TakeIf(const char* punct) {
    if (Peek().kind == TokenKind::kPunct && Peek().text == punct) {
      ++position_;
      return true;
    }
    return false;
  }
  void Expect(const char* punct) {
    if (!TakeIf(punct)) {
      throw Failure(Peek().line, std::string("'") + punct + "' expected before '" + Peek().text +
                                     "'");
    }
  }
  bool PeekWord(const char* word) const {
    return Peek().kind == TokenKind::kWord && Peek().text == word;
  }

  static void Directive(const Token& token, Script* script) {
    // Without the #, `# include` and `#include` read alike. Extraction stops at blanks, so a
    // header name with a blank in it fails the closing quote test below.
    std::istringstream in(token.text.substr(1));
    std::string keyword, target;
    in >> keyword >> target;
    if (keyword == "pragma") {
      if (target == "code_page(65001)") return;
      throw Failure(token.line, "only #pragma code_page(65001) is read: the script is UTF-8");
    }
    if (keyword != "include") {
      throw Failure(token.line, "only #include is read; put definitions in a header");
    }
    if (target == "<windows.h>") return;  // the platform header takes its place
    // The length is tested first, so front() and back() are not called on an empty target, and
    // `""`, which names nothing, is refused.
    if (target.size() < 3 || target.front() != '"' || target.back() != '"') {
      throw Failure(token.line, "only #include \"file\" and #include <windows.h> are read");
    }
    script->includes.push_back(target.substr(1, target.size() - 2));
  }

  // unary := ('-' | '~' | '+')* primary ; primary := word | '(' expr ')'
  std::string Unary() {
    std::string text;
    while (Peek().kind == TokenKind::kPunct &&
           (Peek().text == "-" || Peek().text == "~" || Peek().text == "+")) {
      text += Take().text;
    }
    // The parentheses are written back, since the grouping must still hold when C++ reads the
    // text.
    if (TakeIf("(")) {
      const std::string inner = Expression();
      Expect(")");
      return text + "(" + inner + ")";
    }
    const Token operand = Take();
    // The end of the text also lands here, so an unfinished expression is an error and not an
    // empty string.
    if (operand.kind != TokenKind::kWord) {
      throw Failure(operand.line, "a number or a name was expected before '" + operand.text + "'");
    }
    if (operand.text == "NOT") throw Failure(operand.line, "NOT is not supported; give the style in full");
    // Resource compilers take a trailing L on numbers; C++ would read a long.
    std::string value = operand.text;
    // Only a word that starts with a digit loses its suffix: 0L becomes 0, while a name ending in
    // L stays whole.
    if (std::isdigit(static_cast<unsigned char>(value[0])) && (value.back() == 'L' || value.back() == 'l')) {
      value.pop_back();
    }
    return text + value;
  }

  // expr := unary (binop unary)*
  std::string Expression() {
    // Operators keep their written order and no grouping is added, so C++ precedence decides:
    // `10+2*3` becomes `10 + 2 * 3`, which is 16.
    std::string text = Unary();
    while (Peek().kind == TokenKind::kPunct &&
           std::string("|&+-*/").find(Peek().text) != std::string::npos) {
      // The blanks keep `1 - -2` from running together into a decrement.
      text += " " + Take().text + " ";
      text += Unary();
    }
    return text;
  }

  // Comma-separated expressions, one into each target in turn.
  void ExpressionsInto(std::initializer_list<std::string*> targets) {
    bool first = true;
    for (std::string* target : targets) {
      // Commas are taken only between targets; one before the first or after the last is the
      // caller's to handle.
      if (!first) Expect(",");
      first = false;
      *target = Expression();
    }
  }

  std::string String(const char* what) {
    const Token token = Take();
    if (token.kind != TokenKind::kString) throw Failure(token.line, std::string(what) + " must be a string");
    return token.text;
  }

  bool TakeBlockStart() {
    if (PeekWord("BEGIN") || (Peek().kind == TokenKind::kPunct && Peek().text == "{")) {
      Take();
      return true;
    }
    return false;
  }
  bool TakeBlockEnd() {
    if (PeekWord("END") || (Peek().kind == TokenKind::kPunct && Peek().text == "}")) {
      Take();
      return true;
    }
    return false;
  }

  // The language only groups the texts; the identifiers say which is which.
  void StringTable(Script* script) {
    if (PeekWord("LANGUAGE")) {
      Take();
      Expression();
      Expect(",");
      Expression();
    }
    if (!TakeBlockStart()) {
      throw Failure(Peek().line, "'" + Peek().text + "' is not read here; BEGIN expected");
    }
    while (!TakeBlockEnd()) {
      // Without this test the end of the text would be reported by Expression as a missing number
      // or name.
      if (Peek().kind == TokenKind::kEnd) throw Failure(Peek().line, "END expected");
      StringEntry entry;
      entry.id = Expression();
      // The comma is optional: `101 "Ready"` and `101, "Ready"` give the same entry.
      TakeIf(",");
      entry.text = String("the string table's text");
      script->strings.push_back(std::move(entry));
    }
  }

  Dialog DialogBody(const std::string& id) {
    Dialog dialog;
    dialog.id = id;
    ExpressionsInto({&dialog.x, &dialog.y, &dialog.width, &dialog.height});
    if (TakeIf(",")) Expression();  // help identifier: no help here
    // These statements may come in any order, and a repeated one replaces the earlier value. The
    // first token that is none of them ends the loop and must open the block.
    for (;;) {
      if (PeekWord("STYLE")) {
        Take();
        dialog.style = Expression();
      } else if (PeekWord("EXSTYLE")) {
        Take();
        dialog.exStyle = Expression();
      } else if (PeekWord("CAPTION")) {
        Take();
        dialog.caption = String("CAPTION");
      } else if (PeekWord("FONT")) {
        Take();
        dialog.fontPointSize = Expression();
        Expect(",");
        dialog.fontName = String("the font name");
        // Weight, italic and character set do not change a terminal's font.
        while (TakeIf(",")) Expression();
      } else {
        break;
      }
    }
    if (!PeekWord("BEGIN") && !(Peek().kind == TokenKind::kPunct && Peek().text == "{")) {
      throw Failure(Peek().line, "'" + Peek().text + "' is not read here; BEGIN expected");
    }
    Take();
    while (!PeekWord("END") && !(Peek().kind == TokenKind::kPunct && Peek().text == "}")) {
      if (Peek().kind == TokenKind::kEnd) throw Failure(Peek().line, "END expected");
      dialog.controls.push_back(ControlStatement());
    }
    Take();
    return dialog;
  }

  Control ControlStatement() {
    const Token keyword = Take();
    if (keyword.kind != TokenKind::kWord || keyword.text != "CONTROL") {
      throw Failure(keyword.line, "'" + keyword.text +
                                      "': write controls in the generic CONTROL form");
    }
    Control control;
    // The first operand is either a caption or an expression such as a bitmap's identifier.
    // textIsString records which, and GenerateSource picks the template field to fill by it.
    if (Peek().kind == TokenKind::kString) {
      control.text = Take().text;
    } else {
      control.textIsString = false;
      control.text = Expression();
    }
    Expect(",");
    control.id = Expression();
    Expect(",");
    control.className = String("the window class");
    Expect(",");
    ExpressionsInto({&control.style, &control.x, &control.y, &control.width, &control.height});
    // The value is pasted into a cast in the generated source, and an empty text there would not
    // compile.
    control.exStyle = "0";
    if (TakeIf(",")) {
      control.exStyle = Expression();
      if (TakeIf(",")) Expression();  // help identifier
    }
    return control;
  }

  std::vector<Token> tokens_;
  size_t position_ = 0;
};

}  // namespace

// *script is assigned only once the whole text has been parsed, so a failure leaves it unchanged
// and sets only *error.
bool ParseScript(const std::string& text, Script* script, std::string* error) {
  try {
    *script = Parser(Tokenize(text)).Run();
    return true;
  } catch (const Failure& failure) {
    *error = failure.What();
    return false;
  }
}

std::string CppStringLiteral(const std::string& value) {
  std::string out = "\"";
  // Read as unsigned char so that a byte such as 0xC3 is 195 and prints as \303; a negative value
  // would print as a much longer octal number.
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Octal escapes end after three digits, so a following digit is safe.
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

// bitmapBytes must match script.bitmaps in number and order, because the table entry for bitmap b
// refers to the array kBitmap<b>. Arrays are written before the tables that name them, as C++
// needs the declaration first.
std::string GenerateSource(const Script& script, const std::string& scriptName,
                           const std::vector<std::string>& bitmapBytes) {
  std::ostringstream out;
  out << "// Generated from " << scriptName << " by rc_compile; edit the script instead.\n"
      << "#include \"platform/platform.h\"\n"
      << "#include \"platform/dialog/resources.h\"\n";
  for (const std::string& include : script.includes) out << "#include \"" << include << "\"\n";
  out << "\nnamespace {\n\n";
  for (size_t d = 0; d < script.dialogs.size(); ++d) {
    const Dialog& dialog = script.dialogs[d];
    // C++ has no arrays of length zero, so a dialog without controls gets none, and its table
    // entry below says nullptr and 0. The number in the name is the dialog's index, so numbers can
    // be skipped but both loops agree on them.
    if (dialog.controls.empty()) continue;
    out << "const dlghost::ControlTemplate kDialog" << d << "Controls[] = {\n";
    for (const Control& c : dialog.controls) {
      // Text and identifier are separate fields: a caption gives `"OK", 0`, an identifier gives
      // `nullptr, static_cast<int>(...)`. Braces accept no narrowing, so a style that works out as
      // a negative int would not compile without its DWORD cast.
      out << "    {" << (c.textIsString ? CppStringLiteral(c.text) : "nullptr") << ", "
          << (c.textIsString ? "0" : "static_cast<int>(" + c.text + ")") << ", static_cast<int>("
          << c.id << "), " << CppStringLiteral(c.className) << ", static_cast<DWORD>(" << c.style
          << "), static_cast<DWORD>(" << c.exStyle << "), " << c.x << ", " << c.y << ", "
          << c.width << ", " << c.height << "},\n";
    }
    out << "};\n\n";
  }
  if (!script.dialogs.empty()) {
    out << "const dlghost::DialogTemplate kDialogs[] = {\n";
    for (size_t d = 0; d < script.dialogs.size(); ++d) {
      const Dialog& dialog = script.dialogs[d];
      out << "    {static_cast<int>(" << dialog.id << "), static_cast<DWORD>(" << dialog.style
          << "), static_cast<DWORD>(" << dialog.exStyle << "), " << dialog.x << ", " << dialog.y
          << ", " << dialog.width << ", " << dialog.height << ", "
          << CppStringLiteral(dialog.caption) << ", " << dialog.fontPointSize << ", "
          << CppStringLiteral(dialog.fontName) << ", ";
      if (dialog.controls.empty()) {
        out << "nullptr, 0},\n";
      } else {
        out << "kDialog" << d << "Controls, " << dialog.controls.size() << "},\n";
      }
    }
    out << "};\n\n";
  }
  for (size_t b = 0; b < bitmapBytes.size(); ++b) {
    out << "const unsigned char kBitmap" << b << "[] = {";
    for (size_t i = 0; i < bitmapBytes[b].size(); ++i) {
      if (i % 16 == 0) out << "\n   ";
      char byte[8];
      // Without the cast a negative char would be widened to int and print eight digits, more than
      // the buffer holds.
      std::snprintf(byte, sizeof(byte), " 0x%02x,", static_cast<unsigned char>(bitmapBytes[b][i]));
      out << byte;
    }
    out << "\n};\n\n";
  }
  if (!script.bitmaps.empty()) {
    out << "const dlghost::BitmapResource kBitmaps[] = {\n";
    // The length is left to sizeof in the generated code, so it cannot differ from the array
    // written above.
    for (size_t b = 0; b < script.bitmaps.size(); ++b) {
      out << "    {static_cast<int>(" << script.bitmaps[b].id << "), kBitmap" << b
          << ", sizeof(kBitmap" << b << ")},\n";
    }
    out << "};\n\n";
  }
  if (!script.strings.empty()) {
    out << "const dlghost::StringResource kStrings[] = {\n";
    for (const StringEntry& entry : script.strings) {
      out << "    {static_cast<int>(" << entry.id << "), " << CppStringLiteral(entry.text) << "},\n";
    }
    out << "};\n\n";
  }
  // A kind of resource the script does not use has no table, so nullptr and a count of 0 take its
  // place. kRegistration comes last because it takes the address of kResources.
  out << "const dlghost::ResourceSet kResources = {"
      << (script.dialogs.empty() ? "nullptr" : "kDialogs") << ", " << script.dialogs.size() << ", "
      << (script.bitmaps.empty() ? "nullptr" : "kBitmaps") << ", " << script.bitmaps.size() << ", "
      << (script.strings.empty() ? "nullptr" : "kStrings") << ", " << script.strings.size()
      << "};\n"
      << "const dlghost::ResourceRegistration kRegistration(&kResources);\n\n"
      << "}  // namespace\n";
  return out.str();
}

}  // namespace rc
