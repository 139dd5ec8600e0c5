/*
 * Reads language tags such as "zh-Hant-TW" and locale names such as "de_DE.UTF-8", and gives
 * either their usual spelling or a Windows language identifier. Both results rest on one splitter,
 * which cuts the text into language, script and region and rejects anything else. The identifier
 * then comes from a table of languages, some with variants chosen by region or script. Text that
 * is no tag gives an empty string or 0, and so does a well-formed tag of an unlisted language in
 * the case of the identifier.
 */
#include "platform/language_tag.h"

#include <cstddef>

namespace {

// A region or script that picks a sublanguage of its own.
struct Variant {
  const char* code;  // "TW", "Hant"
  WORD sublanguage;
};

struct Language {
  const char* code;  // ISO 639-1, as tags and locale names begin
  WORD primary;
  WORD sublanguage;  // without a variant below
  const Variant* variants;
  size_t variantCount;
};

// Scripts and regions can share one table because their codes differ in length.
const Variant kChinese[] = {
    {"Hans", kSublanguageChineseHans},         {"Hant", kSublanguageChineseHant},
    {"CN", SUBLANG_CHINESE_SIMPLIFIED},        {"SG", SUBLANG_CHINESE_SINGAPORE},
    {"TW", SUBLANG_CHINESE_TRADITIONAL},       {"HK", SUBLANG_CHINESE_HONGKONG},
    {"MO", SUBLANG_CHINESE_MACAU},
};
const Variant kPortuguese[] = {
    {"BR", SUBLANG_PORTUGUESE_BRAZILIAN},
    {"PT", SUBLANG_PORTUGUESE},
};

// N is deduced from the array, so the count follows when variants are added.
template <size_t N>
constexpr Language WithVariants(const char* code, WORD primary, WORD sublanguage, const Variant (&variants)[N]) {
  return Language{code, primary, sublanguage, variants, N};
}
constexpr Language Plain(const char* code, WORD primary) {
  return Language{code, primary, SUBLANG_DEFAULT, nullptr, 0};
}

const Language kLanguages[] = {
    WithVariants("zh", LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED, kChinese),
    WithVariants("pt", LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN, kPortuguese),
    Plain("cs", LANG_CZECH),     Plain("da", LANG_DANISH),    Plain("de", LANG_GERMAN),
    Plain("el", LANG_GREEK),     Plain("en", LANG_ENGLISH),   Plain("es", LANG_SPANISH),
    Plain("fi", LANG_FINNISH),   Plain("fr", LANG_FRENCH),    Plain("hu", LANG_HUNGARIAN),
    Plain("it", LANG_ITALIAN),   Plain("ja", LANG_JAPANESE),  Plain("ko", LANG_KOREAN),
    Plain("nl", LANG_DUTCH),     Plain("nb", LANG_NORWEGIAN), Plain("pl", LANG_POLISH),
    Plain("ru", LANG_RUSSIAN),   Plain("sv", LANG_SWEDISH),   Plain("tr", LANG_TURKISH),
    Plain("uk", LANG_UKRAINIAN),
};

// These helpers handle ASCII only and so do not depend on the process locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameWithoutCase(std::string_view text, std::string_view code) {
  if (text.size() != code.size()) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    if (Lower(text[i]) != Lower(code[i])) return false;
  }
  return true;
}

// False for empty text, so an empty part never passes.
bool AllOf(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return !text.empty();
}

bool IsScript(std::string_view part) { return part.size() == 4 && AllOf(part, IsLetter); }
bool IsRegion(std::string_view part) {
  return (part.size() == 2 && AllOf(part, IsLetter)) || (part.size() == 3 && AllOf(part, IsDigit));
}

WORD VariantSublanguage(const Language& language, std::string_view code, WORD otherwise) {
  for (size_t i = 0; i < language.variantCount; ++i) {
    if (SameWithoutCase(code, language.variants[i].code)) return language.variants[i].sublanguage;
  }
  return otherwise;
}

// A tag's parts, each as written; `valid` false for what is no tag.
struct Parts {
  bool valid = false;
  std::string_view language, script, region;
};

// The parts are views into `tag`, whose text must outlive them. Order is fixed: "zh-TW-Hant" fails
// because the script follows the region.
Parts Split(std::string_view tag) {
  std::string_view found[4];
  size_t count = 0;
  for (;;) {
    // Stops a fifth part from being written past the array; a fourth is rejected at the end.
    if (count == 4) return Parts();
    const size_t separator = tag.find_first_of("-_");
    found[count++] = tag.substr(0, separator);
    if (separator == std::string_view::npos) break;
    tag.remove_prefix(separator + 1);
  }
  Parts parts;
  parts.language = found[0];
  if (parts.language.size() < 2 || parts.language.size() > 3 || !AllOf(parts.language, IsLetter)) return Parts();
  size_t next = 1;
  if (next < count && IsScript(found[next])) parts.script = found[next++];
  if (next < count && IsRegion(found[next])) parts.region = found[next++];
  // A part left over makes the tag invalid: "de-DE-1996" has three parts, but only two are used.
  // So does the empty part after the hyphen in "en-".
  parts.valid = next == count;
  return parts;
}

}  // namespace

// "ZH_hant_tw" becomes "zh-Hant-TW". A codeset is not removed here, so "de_DE.UTF-8" gives an
// empty string unless WithoutCodeset is applied first.
std::string UsualLanguageTag(std::string_view tag) {
  const Parts parts = Split(tag);
  if (!parts.valid) return std::string();
  std::string usual;
  for (char c : parts.language) usual.push_back(Lower(c));
  if (!parts.script.empty()) {
    usual.push_back('-');
    usual.push_back(Upper(parts.script[0]));
    for (char c : parts.script.substr(1)) usual.push_back(Lower(c));
  }
  if (!parts.region.empty()) {
    usual.push_back('-');
    for (char c : parts.region) usual.push_back(Upper(c));
  }
  return usual;
}

// "de_DE.UTF-8" becomes "de_DE"; with neither mark present, the whole text is returned. The result
// is a view into the argument.
std::string_view WithoutCodeset(std::string_view locale) { return locale.substr(0, locale.find_first_of(".@")); }

LANGID LanguageIdFromTag(std::string_view tag) {
  const Parts parts = Split(WithoutCodeset(tag));
  if (!parts.valid) return 0;
  for (const Language& language : kLanguages) {
    if (!SameWithoutCase(parts.language, language.code)) continue;
    // The region is tried first and the script second, so the script wins: "zh-Hans-TW" gets the
    // Hans sublanguage. An unknown region or script leaves the value found so far.
    WORD sublanguage = VariantSublanguage(language, parts.region, language.sublanguage);
    if (!parts.script.empty()) sublanguage = VariantSublanguage(language, parts.script, sublanguage);
    return MAKELANGID(language.primary, sublanguage);
  }
  return 0;
}
