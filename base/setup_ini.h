// setup.ini, the game team's file beside setup.exe: the dialog's title,
// its four credit lines and its logo, for all languages ([Setup]) and for
// one language each ([Setup.de], [Setup.pt-BR], ...).
//
// The file comes from outside and may be anything. The parser reads it
// within bounds only, refuses what it cannot take line by line, each
// refusal with its line number and a short reason, and keeps every other
// line: one bad line never costs the team the rest of its file. A file it
// cannot read as a whole (too large, binary, UTF-16) is refused whole and
// gives nothing, so that the dialog keeps its built-in texts.
//
// The form, every rule the dialog and devinfo --branding share:
//   - UTF-8, with or without a byte order mark; lines end in LF or CR LF.
//   - A line whose first character other than a space or tab is ';' is a
//     comment; so is an empty line. A ';' later in a line is text.
//   - "[Setup]" and "[Setup.TAG]" open a section (names without regard to
//     case; a comment may follow the ']'). TAG is a language: two or three letters, optionally '-' (or
//     '_') and a region of two letters or three digits, or a script of four
//     letters: de, ja, pt-BR, es-419, zh-Hant. It is kept in its usual case
//     (pt-BR), so "[Setup.PT-br]" is the same section.
//   - "Key=Value" inside a section; spaces and tabs around both are dropped,
//     and a value in double quotes keeps the spaces inside them. Keys are
//     named without regard to case.
//   - A key's first line counts; a repeated key is refused, and so is a
//     repeated section, whole, with its lines.
//   - Texts are at most kMaxTextCharacters characters (Unicode code points),
//     of valid UTF-8 without control characters.
#ifndef BASE_SETUP_INI_H_
#define BASE_SETUP_INI_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace setup_ini {

// The file's name, beside the program.
inline constexpr char kFileName[] = "setup.ini";

// A larger file is refused whole: the file the dialog needs is a few hundred
// bytes, and a multi-megabyte one is no text a team wrote.
constexpr size_t kMaxFileBytes = 64 * 1024;
// As many characters as any text the dialog shows may have.
constexpr size_t kMaxTextCharacters = 255;
constexpr int kCreditLines = 4;

// The keys. Title, the credit lines and Logo may stand in any section; a
// language section's value stands before [Setup]'s for that language.
// Language, the one language the dialog then speaks, belongs to [Setup].
inline constexpr char kTitle[] = "Title";
inline constexpr char kCredit1[] = "Credit1";
inline constexpr char kCredit2[] = "Credit2";
inline constexpr char kCredit3[] = "Credit3";
inline constexpr char kCredit4[] = "Credit4";
inline constexpr char kLogo[] = "Logo";
inline constexpr char kLanguage[] = "Language";
// Modes, the display modes the game runs in (base/mode_table.h), belongs to
// [Setup] too; a refused line leaves the built-in table in force.
inline constexpr char kModes[] = "Modes";
// The credit keys from the top line down.
inline constexpr const char* kCreditKeys[kCreditLines] = {kCredit1, kCredit2, kCredit3, kCredit4};

struct Refusal {
  int line;            // 1 for the first line; 0 for the file as a whole
  std::string reason;  // a short English phrase, without text from the file
                       // except a key name of plain letters and digits
};

struct Entry {
  std::string key;    // as the table above spells it
  std::string value;  // UTF-8, the quotes and outer spaces taken off
  int line;
};

struct Section {
  std::string language;  // empty for [Setup]; else the tag in its usual case
  int line;
  std::vector<Entry> entries;
};

class SetupIni {
 public:
  // An empty file: nothing set, nothing refused.
  SetupIni() = default;

  // Parses the file's bytes [begin, end); never reads outside them. Always
  // succeeds: what it refused is in Refusals(), what it kept in Sections().
  static SetupIni Parse(const char* begin, const char* end);

  // The value that `key` has for `language` (a tag, or empty for none):
  // [Setup.LANGUAGE] first, then for a tag with a region or script the
  // section of its language alone (pt-BR falls back to pt), then [Setup].
  // Null when none of them has the key: the dialog's built-in text applies.
  // The pointer lives as long as this object.
  const std::string* Find(std::string_view key, std::string_view language) const;

  // [Setup]'s Language= value as a tag in its usual case; empty when none.
  const std::string& Language() const { return language_; }

  const std::vector<Section>& Sections() const { return sections_; }
  // In the order of the lines, the file's own refusal (line 0) alone.
  const std::vector<Refusal>& Refusals() const { return refusals_; }

 private:
  const Section* FindSection(std::string_view language) const;

  std::vector<Section> sections_;
  std::vector<Refusal> refusals_;
  std::string language_;
};

// A language tag as [Setup.TAG] and Language= take it, in its usual case
// ("PT_br" gives "pt-BR"). False, *tag unchanged, for anything else.
bool NormaliseLanguageTag(std::string_view text, std::string* tag);

// Whether `name` can stand for a file beside setup.ini: a name alone, of
// valid UTF-8, with no folder, drive, stream or parent in it and no name a
// device answers to on Windows (NUL, COM1, ...). False with a short reason.
bool IsPlainFileName(std::string_view name, const char** reason);

// The code points of `text`; false, *codePoints then partial, where it is
// no valid UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string* codePoints);

// Whether `text` is valid UTF-8 with no control characters and at most
// `limit` characters; false with a short reason.
bool IsAcceptableText(std::string_view text, size_t limit, const char** reason);

}  // namespace setup_ini

#endif  // BASE_SETUP_INI_H_
