/*
 * Turns a comma-separated text such as "640x480x16, desktopx32" into a table of allowed modes and
 * tests display modes against such a table. ParseModeTable splits the text and hands each trimmed
 * piece to ParseEntry, which either fills an entry or gives the reason it cannot. A desktop entry
 * is stored with a placeholder for both sides, which ResolveDesktop later swaps for the real size
 * in a copy. That has to happen before TableAllows, which passes over placeholders.
 */
#include "base/mode_table.h"

namespace {

constexpr ModeTable kBuiltIn = {
    {{512, 384, 16, 0}, {512, 384, 32, 0}, {640, 480, 16, 0},
     {640, 480, 32, 0}, {800, 600, 16, 0}, {800, 600, 32, 0}},
    6,
};
constexpr char kDesktopWord[] = "desktop";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Decimal digits only, no sign or spaces. A number past `limit` reads as
// limit + 1, so that however many digits it has it can be told apart from
// a malformed one without overflowing.
bool ReadNumber(std::string_view text, DWORD limit, DWORD* value) {
  if (text.empty()) return false;
  DWORD result = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    // The limit is tested before multiplying, so with a limit of 32768 the largest intermediate
    // value is 327689, well inside a DWORD. Once past the limit the value stays at limit + 1 and
    // the remaining characters are only checked to be digits.
    if (result <= limit) result = result * 10 + static_cast<DWORD>(c - '0');
    if (result > limit) result = limit + 1;
  }
  *value = result;
  return true;
}

bool IsKnownDepth(DWORD bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// One entry, trimmed. The reason names what is wrong, never the text.
bool ParseEntry(std::string_view text, AllowedMode* entry, const char** reason) {
  if (text.empty()) {
    *reason = "is empty";
    return false;
  }
  std::string_view parts[3];
  int count = 0;
  for (size_t at = 0;;) {
    const size_t x = text.find_first_of("xX", at);
    // Pieces past the third are counted but not stored, so "640x480x16x2" ends with a count of 4
    // and is refused instead of being cut short.
    if (count < 3) parts[count] = text.substr(at, x == std::string_view::npos ? x : x - at);
    ++count;
    if (x == std::string_view::npos) break;
    at = x + 1;
  }
  // The length is compared first, without the terminator that sizeof includes, so the loop below
  // never indexes past the word. "DesktopX32" passes, as case is ignored.
  bool desktop = count == 2 && parts[0].size() == sizeof(kDesktopWord) - 1;
  for (size_t i = 0; desktop && i < parts[0].size(); ++i) desktop = Lower(parts[0][i]) == kDesktopWord[i];
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 0;
  if (!desktop && (count != 3 || !ReadNumber(parts[0], kMaxModeSide, &width) ||
                   !ReadNumber(parts[1], kMaxModeSide, &height))) {
    *reason = "is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS";
    return false;
  }
  // The count is 2 for a desktop entry and 3 otherwise, so the last piece holds the bits in both
  // forms.
  if (!ReadNumber(parts[count - 1], 32, &bits) || !IsKnownDepth(bits)) {
    *reason = "has other bits per pixel than 8, 16, 24 or 32";
    return false;
  }
  if (desktop) {
    *entry = AllowedMode{kDesktopSide, kDesktopSide, bits, 0};
    return true;
  }
  if (width == 0 || height == 0) {
    *reason = "has a zero width or height";
    return false;
  }
  // An overlong side arrives here as kMaxModeSide + 1, however many digits it had, and so gets its
  // own reason instead of the malformed one.
  if (width > kMaxModeSide || height > kMaxModeSide) {
    *reason = "has a side longer than 32768";
    return false;
  }
  *entry = AllowedMode{width, height, bits, 0};
  return true;
}

}  // namespace

const ModeTable& BuiltInModeTable() { return kBuiltIn; }

bool IsDesktopEntry(const AllowedMode& entry) {
  return entry.width == kDesktopSide && entry.height == kDesktopSide;
}

bool ParseModeTable(std::string_view value, ModeTable* table, std::string* reason) {
  // Filled locally and copied out only at the end, so a bad entry leaves the caller's table as it
  // was.
  ModeTable parsed{};
  int number = 0;
  for (;;) {
    const size_t comma = value.find(',');
    const std::string_view text = Trimmed(value.substr(0, comma));
    ++number;
    // Checked before parsing because the entry is written straight into the slot at parsed.count,
    // which is number - 1 here.
    if (number > kMaxAllowedModes) {
      *reason = "more than 64 modes";
      return false;
    }
    const char* why = nullptr;
    // A wholly blank value gets the special reason; a trailing comma, as in "640x480x16,", reports
    // that entry 2 is empty.
    if (!ParseEntry(text, &parsed.entries[parsed.count], &why)) {
      *reason = (number == 1 && comma == std::string_view::npos && text.empty())
                    ? std::string("no modes named")
                    : "entry " + std::to_string(number) + " " + why;
      return false;
    }
    ++parsed.count;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  *table = parsed;
  return true;
}

std::string ModeEntryText(const AllowedMode& entry) {
  const std::string bits = std::to_string(entry.bitsPerPixel);
  // The parentheses make a std::string first; adding the two character arrays directly would not
  // compile.
  if (IsDesktopEntry(entry)) return kDesktopWord + ("x" + bits);
  return std::to_string(entry.width) + "x" + std::to_string(entry.height) + "x" + bits;
}

ModeTable ResolveDesktop(const ModeTable& table, DWORD desktopWidth, DWORD desktopHeight) {
  ModeTable resolved = table;
  // With the size unknown the placeholders stay, and TableAllows then matches none of them.
  if (desktopWidth == 0 || desktopHeight == 0) return resolved;
  for (int i = 0; i < resolved.count; ++i) {
    AllowedMode& entry = resolved.entries[i];
    if (!IsDesktopEntry(entry)) continue;
    entry.width = desktopWidth;
    entry.height = desktopHeight;
  }
  return resolved;
}

bool TableAllows(const ModeTable& table, DWORD width, DWORD height, DWORD bitsPerPixel) {
  // The second bound stops the walk at kMaxAllowedModes even if a table carries a larger count.
  for (int i = 0; i < table.count && i < kMaxAllowedModes; ++i) {
    const AllowedMode& entry = table.entries[i];
    if (IsDesktopEntry(entry)) continue;  // a desktop not known allows nothing
    if (entry.width == width && entry.height == height && entry.bitsPerPixel == bitsPerPixel) {
      return true;
    }
  }
  return false;
}
