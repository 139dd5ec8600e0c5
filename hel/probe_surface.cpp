#include "hel/probe_surface.h"

#include <cstring>

DDSURFACEDESC2 DescribeProbeSurface(const DDPIXELFORMAT& pixelFormat, DWORD caps) {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  description.dwWidth = 64;
  description.dwHeight = 64;
  description.ddpfPixelFormat = pixelFormat;
  description.ddsCaps.dwCaps = caps;
  return description;
}
