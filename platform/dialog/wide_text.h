// UTF-8, in which the dialog host keeps its texts, and UTF-16, in which the
// platform's wide calls hand them over.
#ifndef PLATFORM_DIALOG_WIDE_TEXT_H_
#define PLATFORM_DIALOG_WIDE_TEXT_H_

#include <string>

namespace dlghost {

// Each malformed sequence (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value past U+10FFFF) becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);
// `text` ends at its first null unit; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const char16_t* text);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_WIDE_TEXT_H_
