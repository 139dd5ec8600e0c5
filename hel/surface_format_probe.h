// Classifying the pixel formats a software rasterizer reports: the format's
// SurfaceFormat code, and the format flags that say what it can be used for.
//
// Codes and flags are stored in the capability cache, so their values are
// fixed.
#ifndef HEL_SURFACE_FORMAT_PROBE_H_
#define HEL_SURFACE_FORMAT_PROBE_H_

#include <cstdint>

#include "base/surface_format_table.h"
#include "platform/platform.h"

// Format flags.
constexpr DWORD FMT_DEPTH = 0x01;
constexpr DWORD FMT_STENCIL = 0x02;
constexpr DWORD FMT_RGB = 0x04;
constexpr DWORD FMT_BUMP = 0x08;
constexpr DWORD FMT_LUMINANCE = 0x10;
// A device of the rasterizer's type could be created on a 64x64 texture
// surface of the format.
constexpr DWORD FMT_RENDERABLE = 0x20;

// The code of the table entry whose 32 bytes equal `pixelFormat` byte for
// byte (members the flags make meaningless included); FORMAT_NONE for a
// format the table lacks and for null.
int32_t LookupSurfaceFormat(const DDPIXELFORMAT* pixelFormat);

// The format flags of `pixelFormat`, whose code is `format`: from the code
// when it is known, from the reported flags and bit depths for FORMAT_NONE.
// For the colour formats a device can render into, tries to create a device
// of type `deviceGuid` on a texture surface of the format; every platform
// object it creates for that is released before it returns, and a failure
// only leaves FMT_RENDERABLE clear. The interfaces are borrowed. Never fails.
DWORD ProbeSurfaceFormat(const DDPIXELFORMAT* pixelFormat, int32_t format, IDirect3D7* direct3D,
                         IDirectDraw7* directDraw, const GUID& deviceGuid);

#endif  // HEL_SURFACE_FORMAT_PROBE_H_
