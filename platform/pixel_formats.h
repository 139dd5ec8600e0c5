// The pixel formats DirectDraw programs and drivers commonly meet, each a
// complete DDPIXELFORMAT under a name (e.g. "FORMAT_Z24S8"). Machine files
// of the simulated platform name formats this way, and the layer's surface
// format codes stand for these same formats.
#ifndef PLATFORM_PIXEL_FORMATS_H_
#define PLATFORM_PIXEL_FORMATS_H_

#include <cstddef>

#include "platform/platform.h"

struct NamedPixelFormat {
  const char* name;
  DDPIXELFORMAT format;
};

// Every known format, colour formats first, then depth formats.
const NamedPixelFormat* KnownPixelFormats();
size_t KnownPixelFormatCount();
// The format named `name`, or null (also for a null name).
const NamedPixelFormat* FindKnownPixelFormat(const char* name);

#endif  // PLATFORM_PIXEL_FORMATS_H_
