// The small surface on which every measurement of the software rasterizers
// creates its devices.
#ifndef HEL_PROBE_SURFACE_H_
#define HEL_PROBE_SURFACE_H_

#include "platform/platform.h"

// The description of a 64x64 surface of `pixelFormat` with capabilities
// `caps`; every other member is zero and dwSize is the platform's size of
// the description.
DDSURFACEDESC2 DescribeProbeSurface(const DDPIXELFORMAT& pixelFormat, DWORD caps);

// The surface on which the software rasterizers' devices are created: 32-bit
// RGB, offscreen plain, in system memory, usable by a 3D device.
DDSURFACEDESC2 DescribeRasterizerProbeSurface();

#endif  // HEL_PROBE_SURFACE_H_
