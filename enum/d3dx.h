// The enumeration layer's public interface for C++ callers: the flat
// functions that list devices and modes and hand over a device's objects,
// the records they hand out, device handles and hardware levels. They are
// the C interface's (enum/d3dx_c.h) as they are: one set of functions and
// records for the static libraries and d3dx.dll alike (dll/d3dx.def lists
// every one; enum/d3dx_setup.h adds the game's side of setup.cfg).
//
// Everything runs on the caller's thread; the layer is not thread-safe.
// Nothing returned points into the layer: callers receive copies.
#ifndef ENUM_D3DX_H_
#define ENUM_D3DX_H_

// The platform first: on Windows it sets the SDK's options (lean
// windows.h, no min and max macros) before the C header includes windows.h.
#include "platform/platform.h"
#include "enum/d3dx_c.h"

#endif  // ENUM_D3DX_H_
