/*
 * Pairs the stored surface codes with the platform's pixel formats and answers lookups by code or
 * by name. The source list holds only codes and names; the first call that needs the table fills
 * in the formats by name, and later calls reuse that one static array. Both searches return
 * pointers into it, so a result stays valid while the program runs and can be compared by address.
 */
#include "base/surface_format_table.h"

#include <cstring>

#include "platform/pixel_formats.h"

namespace {

// The code each known pixel format is stored under; the format itself is
// the platform's, looked up by name.
struct CodedName {
  SurfaceFormat code;
  const char* name;
};

// Rows stand in ascending code order, which the joined table inherits and the header promises.
// FORMAT_NONE has no row, so code 0 is never found.
const CodedName kCodes[] = {
    {FORMAT_R8G8B8, "FORMAT_R8G8B8"},
    {FORMAT_A8R8G8B8, "FORMAT_A8R8G8B8"},
    {FORMAT_X8R8G8B8, "FORMAT_X8R8G8B8"},
    {FORMAT_R5G6B5, "FORMAT_R5G6B5"},
    {FORMAT_X1R5G5B5, "FORMAT_X1R5G5B5"},
    {FORMAT_P4, "FORMAT_P4"},
    {FORMAT_P8, "FORMAT_P8"},
    {FORMAT_A1R5G5B5, "FORMAT_A1R5G5B5"},
    {FORMAT_X4R4G4B4, "FORMAT_X4R4G4B4"},
    {FORMAT_A4R4G4B4, "FORMAT_A4R4G4B4"},
    {FORMAT_L8, "FORMAT_L8"},
    {FORMAT_A8L8, "FORMAT_A8L8"},
    {FORMAT_V8U8, "FORMAT_V8U8"},
    {FORMAT_L6V5U5, "FORMAT_L6V5U5"},
    {FORMAT_L8V8U8, "FORMAT_L8V8U8"},
    {FORMAT_UYVY, "FORMAT_UYVY"},
    {FORMAT_YUY2, "FORMAT_YUY2"},
    {FORMAT_DXT1, "FORMAT_DXT1"},
    {FORMAT_DXT3, "FORMAT_DXT3"},
    {FORMAT_DXT5, "FORMAT_DXT5"},
    {FORMAT_R3G3B2, "FORMAT_R3G3B2"},
    {FORMAT_A8, "FORMAT_A8"},
    {FORMAT_Z16, "FORMAT_Z16"},
    {FORMAT_Z32, "FORMAT_Z32"},
    {FORMAT_Z15S1, "FORMAT_Z15S1"},
    {FORMAT_Z24S8, "FORMAT_Z24S8"},
    {FORMAT_S1Z15, "FORMAT_S1Z15"},
    {FORMAT_S8Z24, "FORMAT_S8Z24"},
};

constexpr size_t kCount = sizeof(kCodes) / sizeof(kCodes[0]);

// Joined on first use, so no other file's static initialisation order
// matters; every name is a known format (the table test checks it).
const SurfaceFormatEntry* Table() {
  // The language runs this constructor once, even when threads make the first call together. A
  // name the platform lacks leaves a zeroed format, while its code and name can still be found.
  static const struct Joined {
    SurfaceFormatEntry entries[kCount];
    Joined() {
      for (size_t i = 0; i < kCount; ++i) {
        const NamedPixelFormat* known = FindKnownPixelFormat(kCodes[i].name);
        entries[i] = {kCodes[i].code, kCodes[i].name, known != nullptr ? known->format : DDPIXELFORMAT{}};
      }
    }
  } joined;
  return joined.entries;
}

}  // namespace

const SurfaceFormatEntry* SurfaceFormatTable() { return Table(); }

size_t SurfaceFormatTableSize() { return kCount; }

const SurfaceFormatEntry* FindSurfaceFormatByCode(int32_t code) {
  const SurfaceFormatEntry* table = Table();
  // Compares codes instead of indexing by them, since they jump from 22 to 256.
  for (size_t i = 0; i < kCount; ++i) {
    if (table[i].code == code) return &table[i];
  }
  return nullptr;
}

const SurfaceFormatEntry* FindSurfaceFormatByName(const char* name) {
  // strcmp must not be given null, so a null name is answered here as not found.
  if (name == nullptr) return nullptr;
  const SurfaceFormatEntry* table = Table();
  for (size_t i = 0; i < kCount; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return &table[i];
  }
  return nullptr;
}
