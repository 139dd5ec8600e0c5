// UTF-8, in which the dialog host keeps its texts, and the platform's wide
// characters, in which its wide calls hand them over: on this platform a
// WCHAR is a whole code point.
#ifndef PLATFORM_DIALOG_WIDE_TEXT_H_
#define PLATFORM_DIALOG_WIDE_TEXT_H_

#include <string>

namespace dlghost {

// Each malformed sequence (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value past U+10FFFF) becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
// `text` ends at its first null character; a surrogate or a value past
// U+10FFFF becomes U+FFFD.
std::string Utf8FromWide(const wchar_t* text);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_WIDE_TEXT_H_
