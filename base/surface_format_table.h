// The pixel formats that have a SurfaceFormat code.
//
// The codes are stored in the capability cache, so their values are fixed.
// Each entry is a complete DDPIXELFORMAT; a reported format gets an entry's
// code only when all 32 bytes are equal.
#ifndef BASE_SURFACE_FORMAT_TABLE_H_
#define BASE_SURFACE_FORMAT_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

enum SurfaceFormat : int32_t {
  FORMAT_NONE = 0,
  FORMAT_R8G8B8 = 1,
  FORMAT_A8R8G8B8 = 2,
  FORMAT_X8R8G8B8 = 3,
  FORMAT_R5G6B5 = 4,
  FORMAT_X1R5G5B5 = 5,
  FORMAT_P4 = 6,
  FORMAT_P8 = 7,
  FORMAT_A1R5G5B5 = 8,
  FORMAT_X4R4G4B4 = 9,
  FORMAT_A4R4G4B4 = 10,
  FORMAT_L8 = 11,
  FORMAT_A8L8 = 12,
  FORMAT_V8U8 = 13,
  FORMAT_L6V5U5 = 14,
  FORMAT_L8V8U8 = 15,
  FORMAT_UYVY = 16,
  FORMAT_YUY2 = 17,
  FORMAT_DXT1 = 18,
  FORMAT_DXT3 = 19,
  FORMAT_DXT5 = 20,
  FORMAT_R3G3B2 = 21,
  FORMAT_A8 = 22,
  FORMAT_Z16 = 256,
  FORMAT_Z32 = 257,
  FORMAT_Z15S1 = 258,
  FORMAT_Z24S8 = 259,
  FORMAT_S1Z15 = 260,
  FORMAT_S8Z24 = 261,
};

struct SurfaceFormatEntry {
  SurfaceFormat code;
  const char* name;  // the constant's name, e.g. "FORMAT_Z24S8"
  DDPIXELFORMAT pixelFormat;
};

// The table, in code order.
const SurfaceFormatEntry* SurfaceFormatTable();
size_t SurfaceFormatTableSize();

// The entry with `code`, or null.
const SurfaceFormatEntry* FindSurfaceFormatByCode(int32_t code);
// The entry named `name` (e.g. "FORMAT_R5G6B5"), or null.
const SurfaceFormatEntry* FindSurfaceFormatByName(const char* name);

#endif  // BASE_SURFACE_FORMAT_TABLE_H_
