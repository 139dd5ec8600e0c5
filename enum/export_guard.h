// The one handler around the body of every public function. They have C
// linkage and d3dx.dll exports them to programs of any compiler: an
// exception that left one would end such a program, so none may leave.
#ifndef ENUM_EXPORT_GUARD_H_
#define ENUM_EXPORT_GUARD_H_

#include <new>

#include "base/d3dx_exception.h"
#include "platform/platform.h"

// Runs `body`; a CD3DXException it raises becomes onFailure(its result), an
// allocation that failed onFailure(RESULT_OUT_OF_MEMORY), anything else
// (which the layer never raises on purpose) onFailure(E_FAIL).
template <typename Value, typename Body>
Value Guarded(Value (*onFailure)(HRESULT), Body&& body) {
  try {
    return body();
  } catch (const CD3DXException& failure) {
    return onFailure(failure.result);
  } catch (const std::bad_alloc&) {
    return onFailure(RESULT_OUT_OF_MEMORY);
  } catch (...) {
    return onFailure(E_FAIL);
  }
}

#endif  // ENUM_EXPORT_GUARD_H_
