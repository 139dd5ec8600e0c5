// Windows-1252, the single-byte ANSI code page of the host's texts (as of
// the Windows programs' "A" calls), against Unicode.
#ifndef PLATFORM_DIALOG_WINDOWS_1252_H_
#define PLATFORM_DIALOG_WINDOWS_1252_H_

#include <cstdint>

namespace dlghost {

// The characters of bytes 0x80 to 0x9F; 0 where a byte has none.
extern const wchar_t kCp1252From80[32];

// The byte that stands for `codePoint`, or '?' when the code page has none.
char Windows1252Byte(uint32_t codePoint);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_WINDOWS_1252_H_
