// Text that came from outside (a file, a command line) and is quoted back in
// a message: it may be megabytes long and hold any bytes, so a message shows
// a short excerpt in which every byte is printable ASCII.
#ifndef PLATFORM_DIALOG_EXCERPT_H_
#define PLATFORM_DIALOG_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dlghost {

// Bytes of the original an excerpt shows at most.
constexpr size_t kExcerptBytes = 32;

// The first `bytes` bytes of `text`, escaped: a backslash and a double
// quote get a backslash, tab, line feed and carriage return are \t, \n, \r,
// every other control or non-ASCII byte is \xHH. A longer text ends in "...".
std::string Excerpt(std::string_view text, size_t bytes = kExcerptBytes);

// The same for the last `bytes` bytes, which then begin with "...":
// for text whose fault is at its end.
std::string ExcerptTail(std::string_view text, size_t bytes = kExcerptBytes);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_EXCERPT_H_
