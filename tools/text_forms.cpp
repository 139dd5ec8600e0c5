/*
 * Turns numbers, byte ranges, tags and GUIDs into plain ASCII strings returned by value.
 * EscapeBytes and TagText run the same escaping loop and differ in whether a space stands for
 * itself or becomes \x20.
 */
#include "tools/text_forms.h"

#include <cstdio>

#include "cache/coding.h"

namespace cache_view {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  // The width is a minimum: 7 with two digits gives 0x07, while 0x123 keeps its three digits.
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string HexBytes(const uint8_t* begin, const uint8_t* end) {
  std::string text;
  for (const uint8_t* p = begin; p < end; ++p) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(*p));
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

namespace {

// Printable ASCII stands for itself; a backslash and a double quote are
// escaped so that the text can stand between quotes, every other byte
// becomes \xNN.
std::string Escape(const uint8_t* begin, const uint8_t* end, bool keepSpace) {
  std::string text;
  for (const uint8_t* p = begin; p < end; ++p) {
    // Tested before the printable range, which contains both characters and would let them through
    // unescaped.
    if (*p == '\\' || *p == '"') {
      text += '\\';
      text += static_cast<char>(*p);
    } else if ((*p >= 0x21 && *p <= 0x7E) || (keepSpace && *p == ' ')) {
      text += static_cast<char>(*p);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(*p));
      text += escaped;
    }
  }
  return text;
}

}  // namespace

std::string EscapeBytes(const uint8_t* begin, const uint8_t* end) {
  return Escape(begin, end, true);
}

std::string TagText(uint32_t tag) {
  uint8_t bytes[4];
  coding::EncodeFixed32(bytes, tag);
  // Cuts zeros from the end only, so a zero between two characters stays and prints as \x00.
  int length = 4;
  while (length > 0 && bytes[length - 1] == 0) --length;
  return Escape(bytes, bytes + length, false);
}

std::string GuidText(const uint8_t* b) {
  char text[48];
  std::snprintf(text, sizeof text,
                "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(coding::DecodeFixed32(b)),
                static_cast<unsigned>(b[4] | (b[5] << 8)), static_cast<unsigned>(b[6] | (b[7] << 8)),
                b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace cache_view
