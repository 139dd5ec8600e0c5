// The one exception type of the enumeration layer.
//
// A failing step fills it with its message, result code and source line and
// throws it by value; the public functions catch it and return the result.
// Messages are kept only for a debugger: nothing displays or logs them.
#ifndef BASE_D3DX_EXCEPTION_H_
#define BASE_D3DX_EXCEPTION_H_

#include <cstdint>

#include "d3du_alloc.h"
#include "d3dx_result.h"
#include "platform/platform.h"

class CD3DXException : public CD3duAlloc {
 public:
  // Copies at most 127 characters of `text` (null is taken as empty), always
  // NUL-terminated.
  CD3DXException(const char* text, HRESULT resultCode, int sourceLine) noexcept;

  char message[128];
  HRESULT result;
  int32_t line;
};

// Raises a CD3DXException carrying the line of the raising statement.
#define D3DX_RAISE(resultCode, text) throw CD3DXException((text), (resultCode), __LINE__)

#endif  // BASE_D3DX_EXCEPTION_H_
