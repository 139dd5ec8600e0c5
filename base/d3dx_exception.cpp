/*
 * Fills an exception record from its arguments, cutting the text to the message field.
 */
#include "d3dx_exception.h"

#include <cstring>

CD3DXException::CD3DXException(const char* text, HRESULT resultCode, int sourceLine) noexcept
    : result(resultCode), line(sourceLine) {
  // Zeroing first supplies the terminator, since memcpy copies none.
  std::memset(message, 0, sizeof(message));
  if (text != nullptr) {
    const size_t length = std::strlen(text);
    std::memcpy(message, text, length < sizeof(message) ? length : sizeof(message) - 1);
  }
}
