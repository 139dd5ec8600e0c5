// The printable forms d3dx-view gives to values read from a cache file.
//
// Everything taken from the file is escaped to plain ASCII here, so neither
// the terminal nor a JSON encoder ever sees the file's raw bytes.
#ifndef TOOLS_TEXT_FORMS_H_
#define TOOLS_TEXT_FORMS_H_

#include <cstdint>
#include <string>

namespace cache_view {

// "0x1F"; with `digits`, padded with zeros to that many hex digits.
std::string Hex(uint32_t value, int digits = 0);

// "44 33 44 58": each byte as two hex digits, separated by spaces.
std::string HexBytes(const uint8_t* begin, const uint8_t* end);

// Printable ASCII, the space included, stands for itself; a backslash or a
// double quote is escaped with a backslash, every other byte becomes \xNN.
std::string EscapeBytes(const uint8_t* begin, const uint8_t* end);

// A tag as its characters, the zero padding at its end dropped: "SW",
// "3DRF"; the root's tag 0 is the empty string. Escaped as EscapeBytes does,
// and a space too, so that a tag never breaks a column.
std::string TagText(uint32_t tag);

// A GUID stored in the platform's layout (a u32, two u16 little-endian, then
// eight bytes) as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string GuidText(const uint8_t* sixteenBytes);

}  // namespace cache_view

#endif  // TOOLS_TEXT_FORMS_H_
