// The game's setup.cfg parser on any bytes: no crash, overrun, undefined
// behaviour or hang; a refused text names a line and a column and leaves the
// choice alone; an accepted text is exactly the setup program's layout, so
// the choice written back in that layout is the text itself (line ends
// aside) and parses to the same choice.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "enum/d3dx_setup.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "parse_setup_text_fuzz: %s\n", what);
    std::abort();
  }
}

bool Terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// The three lines the setup program writes for `choice`, each ending in LF.
std::string Written(const SetupChoice& choice) {
  char mode[96];
  std::snprintf(mode, sizeof(mode), "MODE:        [%d] %lux%lux%lu\n", choice.modeIndex,
                static_cast<unsigned long>(choice.width), static_cast<unsigned long>(choice.height),
                static_cast<unsigned long>(choice.bitsPerPixel));
  std::string text = "D3DDRIVER:   [" + std::to_string(choice.deviceHandle) + "] " + choice.deviceName + "\n";
  text += mode;
  if (choice.soundEnabled) {
    text += "SOUNDDRIVER: [" + std::to_string(choice.soundPosition) + "] " + choice.soundName + "\n";
  } else {
    text += "SOUNDDRIVER: [-1] DISABLED\n";
  }
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text's lines without a leading byte order mark, their line ends, and
// the spaces and tabs at their ends.
std::vector<std::string> TrimmedLines(const std::string& text) {
  const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::vector<std::string> lines(1);
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(text[i]);
    }
  }
  for (std::string& line : lines) {
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
  }
  return lines;
}

// The input's first three lines are the written ones and the rest is blank,
// spaces and tabs at the lines' ends aside.
bool SameLayout(const std::string& written, const std::string& input) {
  const std::vector<std::string> expected = TrimmedLines(written);
  const std::vector<std::string> got = TrimmedLines(input);
  if (got.size() < 3) return false;
  for (size_t line = 0; line < 3; ++line) {
    if (got[line] != expected[line]) return false;
  }
  for (size_t line = 3; line < got.size(); ++line) {
    if (!got[line].empty()) return false;
  }
  return true;
}

bool SameChoice(const SetupChoice& a, const SetupChoice& b) {
  return a.deviceHandle == b.deviceHandle && std::strcmp(a.deviceName, b.deviceName) == 0 &&
         a.modeIndex == b.modeIndex && a.width == b.width && a.height == b.height &&
         a.bitsPerPixel == b.bitsPerPixel && a.soundEnabled == b.soundEnabled &&
         a.soundPosition == b.soundPosition && std::strcmp(a.soundName, b.soundName) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is seen.
  char* text = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  Check(text != nullptr, "out of memory");
  if (size != 0) std::memcpy(text, data, size);

  SetupChoice choice;
  std::memset(&choice, 0x5A, sizeof(choice));
  const SetupChoice untouched = choice;
  SetupParseError error;
  std::memset(&error, 0x5A, sizeof(error));
  const bool parsed = D3DXParseSetupText(text, size, &choice, &error);
  const std::string input(text, size);
  std::free(text);

  if (!parsed) {
    Check(std::memcmp(&choice, &untouched, sizeof(choice)) == 0, "a refused text changed the choice");
    // Blank lines after the third may put the fault on any line of the text.
    const long lines = static_cast<long>(std::count(input.begin(), input.end(), '\n')) + 1;
    Check(error.line >= 1 && error.line <= lines && error.column >= 1,
          "a refusal names no line and column");
    Check(Terminated(error.message, sizeof(error.message)) && error.message[0] != '\0',
          "a refusal has no message");
    return 0;
  }
  Check(Terminated(choice.deviceName, sizeof(choice.deviceName)) &&
            Terminated(choice.soundName, sizeof(choice.soundName)),
        "a name runs past its field");
  const std::string written = Written(choice);
  Check(SameLayout(written, input),
        "an accepted text is not the setup program's layout of its choice");
  SetupChoice again;
  Check(D3DXParseSetupText(written.data(), written.size(), &again, &error) && SameChoice(again, choice),
        "the choice written back does not parse to itself");
  return 0;
}
