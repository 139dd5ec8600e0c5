/*
 * Converts text between UTF-8 and wide characters, one code point at a time. The decoder takes a
 * sequence's length and smallest legal value from its lead byte, then gathers continuation bytes;
 * the encoder checks the range first and leaves the byte layout to AppendUtf8. Malformed input
 * stops neither of them, so *out receives the whole text even when the result is false.
 */
#include "utf8_text.h"

namespace host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a value the caller has already checked, as it tests no upper limit or surrogate itself.
// U+00E9 becomes 0xC3 0xA9: 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool AppendWideFromUtf8(const char* text, size_t length, std::wstring* out) {
  bool clean = true;
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t size;
    char32_t c;
    // The smallest value that needs this many bytes; E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
    char32_t least;
    if (lead < 0x80) {
      size = 1, c = lead, least = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4, c = lead & 0x07, least = 0x10000;
    } else {
      *out += static_cast<wchar_t>(kReplacement);
      clean = false;
      ++i;
      continue;
    }
    size_t taken = 1;
    while (taken < size && i + taken < length &&
           (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    const bool whole = taken == size && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!whole) clean = false;
    *out += static_cast<wchar_t>(whole ? c : kReplacement);
    // Skips only the bytes that belonged to the sequence: E2 82 41 gives one U+FFFD and then a
    // normal 'A'. taken is at least 1, so the loop always advances.
    i += taken;
  }
  return clean;
}

bool AppendUtf8FromWide(const wchar_t* text, size_t length, std::string* out) {
  bool clean = true;
  for (size_t i = 0; i < length; ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = kReplacement;
      clean = false;
    }
    AppendUtf8(c, out);
  }
  return clean;
}

}  // namespace host
