// setup.ini's parser on any bytes: no crash, overrun, undefined behaviour or
// hang; every refusal names a line of the text (0 only alone, for the file
// as a whole) with a reason; every value kept passes the rules it was kept
// under; and the lookup by language finds only what some section holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/mode_table.h"
#include "base/setup_ini.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "parse_setup_ini_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is seen.
  char* text = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  Check(text != nullptr, "out of memory");
  if (size != 0) std::memcpy(text, data, size);
  const setup_ini::SetupIni ini = setup_ini::SetupIni::Parse(text, text + size);
  std::free(text);

  int lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  for (const setup_ini::Refusal& refusal : ini.Refusals()) {
    Check(refusal.line >= 0 && refusal.line <= lines, "a refusal names no line of the text");
    Check(refusal.line != 0 || ini.Refusals().size() == 1, "a whole file's refusal stands with others");
    Check(!refusal.reason.empty(), "a refusal has no reason");
  }
  const char* reason = nullptr;
  int previous = 0;
  for (const setup_ini::Section& section : ini.Sections()) {
    std::string tag;
    Check(section.language.empty() ||
              (setup_ini::NormaliseLanguageTag(section.language, &tag) && tag == section.language),
          "a section's language is no tag in its usual case");
    Check(section.line > previous, "the sections are not in the order of their lines");
    previous = section.line;
    for (const setup_ini::Entry& entry : section.entries) {
      Check(entry.line > section.line && entry.line <= lines, "an entry lies outside its section");
      if (entry.key == setup_ini::kLogo) {
        Check(setup_ini::IsPlainFileName(entry.value, &reason), "a kept logo is no plain file name");
      } else if (entry.key == setup_ini::kModes) {
        ModeTable table{};
        std::string why;
        Check(section.language.empty() && ParseModeTable(entry.value, &table, &why) && table.count > 0 &&
                  table.count <= kMaxAllowedModes,
              "a kept Modes= line is no table of [Setup]");
      } else if (entry.key != setup_ini::kLanguage) {
        Check(setup_ini::IsAcceptableText(entry.value, setup_ini::kMaxTextCharacters, &reason),
              "a kept text breaks the text rules");
      }
      const std::string* found = ini.Find(entry.key, {section.language});
      Check(found != nullptr && *found == entry.value, "a section's own value is not what its language finds");
    }
  }
  for (const char* language : {"", "de", "pt-BR", "zz"}) {
    for (const char* key : setup_ini::kCreditKeys) {
      const std::string* found = ini.Find(key, {language, ""});
      Check(found == nullptr || found->size() <= 4 * setup_ini::kMaxTextCharacters, "a text past its limit");
    }
  }
  return 0;
}
