// UTF-8, the host's own encoding of names and texts, and the platform's
// wide characters, which on this platform are whole code points (WCHAR is
// wchar_t). One codec for the file calls, which refuse what is malformed,
// and for the dialog host, which shows it as U+FFFD.
#ifndef PLATFORM_LINUX_UTF8_TEXT_H_
#define PLATFORM_LINUX_UTF8_TEXT_H_

#include <cstddef>
#include <string>

namespace host {

// Appends the code points of the `length` bytes at `text` to *out. Each
// malformed sequence (a stray continuation byte, a cut sequence, an
// overlong form, an encoded surrogate or a value past U+10FFFF) becomes
// U+FFFD; false when there was any.
bool AppendWideFromUtf8(const char* text, size_t length, std::wstring* out);
// Appends the UTF-8 form of the `length` characters at `text` to *out. A
// surrogate or a value past U+10FFFF, which have none, becomes U+FFFD;
// false when there was any.
bool AppendUtf8FromWide(const wchar_t* text, size_t length, std::string* out);

}  // namespace host

#endif  // PLATFORM_LINUX_UTF8_TEXT_H_
