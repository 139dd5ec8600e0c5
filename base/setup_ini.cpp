/*
 * Turns the bytes of a settings file into sections of checked entries and a list of numbered
 * refusals, and answers lookups over the result. Parse judges the file as a whole first, then cuts
 * it into lines and hands them in order to a Parser, which writes straight into the SetupIni's own
 * members. A header line decides where the lines after it go, and an assignment is stored once its
 * key's own check has passed. Language tags are kept in one normal form, so that sections can be
 * found by exact comparison.
 */
#include "base/setup_ini.h"

#include <cstdint>

#include "base/mode_table.h"

namespace setup_ini {
namespace {

constexpr char kSectionName[] = "setup";
// KnownKey hands out pointers from this list, so a stored entry has the spelling used here
// whatever case the file had. A key without a branch of its own in Assignment is checked as plain
// text.
constexpr const char* kKnownKeys[] = {kTitle, kCredit1, kCredit2, kCredit3, kCredit4, kLogo, kLanguage, kModes};
// A key named in a refusal: longer ones, or any other character, are not
// repeated back, since the text may be anything.
constexpr size_t kMaxQuotedKey = 32;

// ASCII alone: bytes from 0x80 up pass unchanged, so UTF-8 sequences survive and no locale plays a
// part.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool AllOf(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// Decodes one UTF-8 sequence at text[*at], moving *at past it. False for an
// overlong form, a surrogate, a value past U+10FFFF or a cut sequence.
bool NextCodePoint(std::string_view text, size_t* at, uint32_t* codePoint) {
  // char may be signed; without the cast a byte such as 0xC3 could turn negative and pass for
  // ASCII in the test below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(*at);
  size_t length;
  uint32_t value;
  // The smallest value that needs this length. The bytes C0 AF give 0x2F, which is below 0x80, and
  // are refused as overlong.
  uint32_t least;
  if (first < 0x80) {
    *codePoint = first;
    ++*at;
    return true;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, value = first & 0x1Fu, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, value = first & 0x0Fu, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, value = first & 0x07u, least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - *at < length) return false;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(*at + i);
    if ((next & 0xC0) != 0x80) return false;
    // Six bits come from each further byte: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *codePoint = value;
  *at += length;
  return true;
}

// Takes code points, not bytes: U+0085 is a control, but the byte 0x85 is an ordinary continuation
// byte in other characters.
bool IsControl(uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// The first name of a Windows device, as the platform matches it: the part
// before the first dot, trailing spaces aside.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (SameWithoutCase(stem, device)) return true;
  }
  // COM1 to COM9 and LPT1 to LPT9 match here; com0 and com10 do not.
  if (stem.size() == 4 && IsDigit(stem[3]) && stem[3] != '0') {
    const std::string_view kind = stem.substr(0, 3);
    return SameWithoutCase(kind, "com") || SameWithoutCase(kind, "lpt");
  }
  return false;
}

// A value's text: the outer quotes taken off when both stand there.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

const char* KnownKey(std::string_view key) {
  for (const char* known : kKnownKeys) {
    if (SameWithoutCase(key, known)) return known;
  }
  return nullptr;
}

bool IsQuotableKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxQuotedKey) return false;
  for (char c : key) {
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Sorts lines into sections. It must get the lines in file order, because current_ carries the
// effect of the last header from one call to the next. The three pointers are borrowed and must
// outlive it.
class Parser {
 public:
  Parser(std::vector<Section>* sections, std::vector<Refusal>* refusals, std::string* language)
      : sections_(sections), refusals_(refusals), language_(language) {}

  void Line(std::string_view text, int number) {
    const std::string_view line = Trimmed(text);
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      Header(line, number);
      return;
    }
    if (current_ == kOutside) {
      Refuse(number, "a line before the first [Setup] section");
      return;
    }
    // The header that led here has already been refused, so its lines add no refusals of their
    // own.
    if (current_ == kIgnored) return;
    Assignment(line, number);
  }

 private:
  // The two largest size_t values, beyond any index sections_ can reach, mark the states in which
  // no section is open.
  static constexpr size_t kOutside = static_cast<size_t>(-1);
  static constexpr size_t kIgnored = static_cast<size_t>(-2);

  void Refuse(int line, std::string reason) { refusals_->push_back(Refusal{line, std::move(reason)}); }

  void Header(std::string_view line, int number) {
    // Whatever follows, the lines after a header no longer belong to the
    // section before it.
    current_ = kIgnored;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) {
      Refuse(number, "a section name without its closing ]");
      return;
    }
    const std::string_view after = Trimmed(line.substr(close + 1));
    if (!after.empty() && after.front() != ';') {
      Refuse(number, "text after a section's closing ]; its lines are skipped");
      return;
    }
    // close is at least 1, since the line starts with '[', so the length cannot wrap; "[]" gives
    // an empty name.
    const std::string_view name = Trimmed(line.substr(1, close - 1));
    std::string language;
    if (!SameWithoutCase(name.substr(0, sizeof(kSectionName) - 1), kSectionName)) {
      Refuse(number, "an unknown section (only [Setup] and [Setup.LANGUAGE]); its lines are skipped");
      return;
    }
    const std::string_view rest = name.substr(sizeof(kSectionName) - 1);
    // For [Setup] rest is empty and language stays empty, which is how that section is stored.
    // "[Setupx]" fails on the missing dot.
    if (!rest.empty() && (rest.front() != '.' || !NormaliseLanguageTag(rest.substr(1), &language))) {
      Refuse(number, "a section's language is no tag like de or pt-BR; its lines are skipped");
      return;
    }
    // Both tags are in normal form, so [Setup.pt_br] after [Setup.pt-BR] is found to be a repeat.
    for (const Section& section : *sections_) {
      if (section.language == language) {
        Refuse(number, "a section repeated (line " + std::to_string(section.line) +
                           " has it); its lines are skipped");
        return;
      }
    }
    sections_->push_back(Section{language, number, {}});
    // An index and not a pointer, because a later push_back may move the sections. It is set last,
    // so a header refused above leaves kIgnored in place.
    current_ = sections_->size() - 1;
  }

  void Assignment(std::string_view line, int number) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Refuse(number, "no key=value");
      return;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    // Trimming comes before unquoting: the quotes have to be outermost to be found, and the spaces
    // inside them then stay.
    const std::string_view value = Unquoted(Trimmed(line.substr(equals + 1)));
    const char* known = KnownKey(key);
    if (known == nullptr) {
      Refuse(number, IsQuotableKey(key) ? "an unknown key " + std::string(key) : "an unknown key");
      return;
    }
    Section& section = (*sections_)[current_];
    // Refused lines leave no entry, so a key whose first line was refused can still be set by a
    // later one.
    for (const Entry& entry : section.entries) {
      if (entry.key == known) {
        Refuse(number, std::string(known) + " repeated (line " + std::to_string(entry.line) +
                           " has it)");
        return;
      }
    }
    const char* reason = nullptr;
    std::string tag;
    const std::string_view name(known);
    if (name == kLanguage) {
      if (!section.language.empty()) {
        Refuse(number, "Language belongs in [Setup]");
        return;
      }
      if (!NormaliseLanguageTag(value, &tag)) {
        Refuse(number, "Language is no tag like de or pt-BR");
        return;
      }
      *language_ = tag;
    } else if (name == kModes) {
      // Parsed to learn whether the value is good, then dropped; the entry keeps the value's text.
      ModeTable table;
      std::string why;
      if (!section.language.empty()) {
        Refuse(number, "Modes belongs in [Setup]");
        return;
      }
      if (!ParseModeTable(value, &table, &why)) {
        Refuse(number, "Modes: " + why + "; the built-in modes stay");
        return;
      }
    } else if (name == kLogo) {
      if (!IsPlainFileName(value, &reason)) {
        Refuse(number, std::string("Logo: ") + reason);
        return;
      }
    } else if (!IsAcceptableText(value, kMaxTextCharacters, &reason)) {
      // Title and the credit lines are checked here. An empty value passes and is stored, and Find
      // then gives that empty string rather than falling back.
      Refuse(number, std::string(known) + ": " + reason);
      return;
    }
    section.entries.push_back(Entry{known, tag.empty() ? std::string(value) : tag, number});
  }

  std::vector<Section>* sections_;
  std::vector<Refusal>* refusals_;
  std::string* language_;
  size_t current_ = kOutside;
};

}  // namespace

bool DecodeUtf8(std::string_view text, std::u32string* codePoints) {
  codePoints->clear();
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    if (!NextCodePoint(text, &at, &codePoint)) return false;
    codePoints->push_back(static_cast<char32_t>(codePoint));
  }
  return true;
}

bool IsAcceptableText(std::string_view text, size_t limit, const char** reason) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    if (!NextCodePoint(text, &at, &codePoint)) {
      *reason = "not valid UTF-8";
      return false;
    }
    if (IsControl(codePoint)) {
      *reason = "a control character (a tab, a stray carriage return, ...)";
      return false;
    }
    ++characters;
  }
  // Counted in code points: 255 two-byte letters take 510 bytes and pass a limit of 255. The test
  // waits until the whole text is read, so a bad sequence is reported ahead of the length.
  if (characters > limit) {
    *reason = "longer than 255 characters";
    return false;
  }
  return true;
}

bool IsPlainFileName(std::string_view name, const char** reason) {
  if (name.empty()) {
    *reason = "no file named";
    return false;
  }
  if (!IsAcceptableText(name, kMaxTextCharacters, reason)) return false;
  // Looking at single bytes is enough, since the bytes of a multi-byte UTF-8 sequence are all 0x80
  // or higher and equal none of these.
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':') {
      *reason = "a name with a folder, drive or stream in it; only a file beside setup.ini";
      return false;
    }
    if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      *reason = "a character no file name has";
      return false;
    }
  }
  // Windows drops trailing dots and spaces, so "..", "logo.bmp." and
  // "logo.bmp " would each name another file than they show.
  if (name.back() == '.' || name.back() == ' ') {
    *reason = "a name ending in a dot or space";
    return false;
  }
  if (IsDeviceName(name)) {
    *reason = "the name of a device";
    return false;
  }
  return true;
}

bool NormaliseLanguageTag(std::string_view text, std::string* tag) {
  const size_t separator = text.find_first_of("-_");
  const std::string_view language = text.substr(0, separator);
  if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsLetter)) return false;
  // Built in a local, because a bad second part can still return false and *tag must then be
  // unchanged.
  std::string result;
  for (char c : language) result.push_back(Lower(c));
  if (separator != std::string_view::npos) {
    // The rest is taken as one piece: "zh-Hant-TW" leaves "Hant-TW", seven characters, and fails.
    const std::string_view sub = text.substr(separator + 1);
    result.push_back('-');
    if (sub.size() == 2 && AllOf(sub, IsLetter)) {
      for (char c : sub) result.push_back(Upper(c));
    } else if (sub.size() == 3 && AllOf(sub, IsDigit)) {
      result.append(sub);
    } else if (sub.size() == 4 && AllOf(sub, IsLetter)) {
      result.push_back(Upper(sub[0]));
      for (char c : sub.substr(1)) result.push_back(Lower(c));
    } else {
      return false;
    }
  }
  *tag = result;
  return true;
}

SetupIni SetupIni::Parse(const char* begin, const char* end) {
  SetupIni ini;
  const size_t size = static_cast<size_t>(end - begin);
  std::string_view text(begin, size);
  const auto refuseWhole = [&ini](const char* reason) {
    ini.refusals_.push_back(Refusal{0, reason});
    return ini;
  };
  if (size > kMaxFileBytes) return refuseWhole("larger than 64 KiB");
  // Stands before the search for zero bytes, because UTF-16 text in plain letters contains them
  // and would be called binary.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    return refuseWhole("UTF-16: save it as UTF-8");
  }
  if (text.find('\0') != std::string_view::npos) return refuseWhole("binary: not a text file");
  // Left in place, the mark would hide the '[' of a header on the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  Parser parser(&ini.sections_, &ini.refusals_, &ini.language_);
  int number = 0;
  while (!text.empty()) {
    const size_t end_of_line = text.find('\n');
    std::string_view line = text.substr(0, end_of_line);
    // A last line without LF is taken whole; after a final LF nothing is left, so no extra empty
    // line is counted.
    text.remove_prefix(end_of_line == std::string_view::npos ? text.size() : end_of_line + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parser.Line(line, ++number);
  }
  return ini;
}

const Section* SetupIni::FindSection(std::string_view language) const {
  for (const Section& section : sections_) {
    if (section.language == language) return &section;
  }
  return nullptr;
}

const std::string* SetupIni::Find(std::string_view key, std::string_view language) const {
  std::string tag;
  std::vector<std::string> order;
  // For "pt-BR" the order is pt-BR, pt, then the empty tag of [Setup]. A language that is no valid
  // tag is looked up in [Setup] alone.
  if (!language.empty() && NormaliseLanguageTag(language, &tag)) {
    order.push_back(tag);
    const size_t separator = tag.find('-');
    if (separator != std::string::npos) order.push_back(tag.substr(0, separator));
  }
  order.emplace_back();
  for (const std::string& name : order) {
    const Section* section = FindSection(name);
    if (section == nullptr) continue;
    for (const Entry& entry : section->entries) {
      if (SameWithoutCase(entry.key, key)) return &entry.value;
    }
  }
  return nullptr;
}

}  // namespace setup_ini
