/*
 * Fills in DirectDraw surface descriptions, without creating any surface. One function turns a
 * pixel format and capability bits into a description; the other builds a fixed 32-bit format and
 * passes it through the first.
 */
#include "hel/probe_surface.h"

#include <cstring>

DDSURFACEDESC2 DescribeProbeSurface(const DDPIXELFORMAT& pixelFormat, DWORD caps) {
  DDSURFACEDESC2 description;
  // Zeroing must come before the assignments: it clears the members not set below.
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  // DirectDraw reads only members whose DDSD bit is set, so another member needs its bit here.
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  description.dwWidth = 64;
  description.dwHeight = 64;
  description.ddpfPixelFormat = pixelFormat;
  description.ddsCaps.dwCaps = caps;
  return description;
}

// The alpha mask is filled although DDPF_ALPHAPIXELS is not set: the
// software rasterizers were always measured on exactly this surface.
DDSURFACEDESC2 DescribeRasterizerProbeSurface() {
  DDPIXELFORMAT pixelFormat;
  std::memset(&pixelFormat, 0, sizeof(pixelFormat));
  pixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  pixelFormat.dwFlags = DDPF_RGB;
  pixelFormat.dwRGBBitCount = 32;
  pixelFormat.dwRBitMask = 0x00FF0000;
  pixelFormat.dwGBitMask = 0x0000FF00;
  pixelFormat.dwBBitMask = 0x000000FF;
  pixelFormat.dwRGBAlphaBitMask = 0xFF000000;
  return DescribeProbeSurface(pixelFormat,
                              DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN);
}
