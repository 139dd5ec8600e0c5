/*
 * Converts Unicode code points to Windows-1252 bytes, directly where both agree and otherwise by
 * searching the table for bytes 0x80 to 0x9F.
 */
#include "platform/dialog/windows_1252.h"

namespace dlghost {

const wchar_t kCp1252From80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Windows1252Byte(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (int i = 0; i < 32; ++i) {
    // Zero marks a byte without a character; 0x20AC at index 0 gives 0x80.
    if (kCp1252From80[i] != 0 && static_cast<uint32_t>(kCp1252From80[i]) == codePoint) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

}  // namespace dlghost
