/*
 * Cuts the text to its byte limit first and escapes the piece afterwards, so the limit counts
 * original bytes and the result can be up to four times as long, plus the three dots.
 */
#include "platform/dialog/excerpt.h"

#include <cstdio>

namespace dlghost {
namespace {

constexpr const char kEllipsis[] = "...";

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, the byte 0xC3 would be negative in c; as an unsigned value it is 195,
    // fails the range test and comes out as the four characters \xC3.
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte > 0x7E) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace

std::string Excerpt(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return Escaped(text);
  return Escaped(text.substr(0, bytes)) + kEllipsis;
}

std::string ExcerptTail(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return Escaped(text);
  return kEllipsis + Escaped(text.substr(text.size() - bytes));
}

}  // namespace dlghost
