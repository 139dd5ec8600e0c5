/*
 * Builds a constant table of complete pixel formats and hands it out as a pointer with a count, or
 * one entry at a time by name. Each row goes through one helper that zeroes the structure before
 * filling it, so two formats can be compared byte for byte. The table lives at namespace scope and
 * is filled through an ordinary function, so static initialisers in other source files must not
 * rely on it being ready.
 */
#include "platform/pixel_formats.h"

#include <cstring>

namespace {

// One row: flags, FourCC, the bit-count member and the four mask members,
// in DDPIXELFORMAT order. What each mask means depends on the flags.
DDPIXELFORMAT Pf(DWORD flags, DWORD fourCC, DWORD count, DWORD mask1, DWORD mask2,
                           DWORD mask3, DWORD mask4) {
  // Zeroed first, so members a format does not use hold 0 and memcmp on whole structures gives a
  // true answer.
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof(DDPIXELFORMAT);
  pf.dwFlags = flags;
  pf.dwFourCC = fourCC;
  // This member and the masks are unions. For FORMAT_Z24S8 the count 32 is read back as
  // dwZBufferBitDepth, 8 as dwStencilBitDepth, 0xFFFFFF00 as dwZBitMask and 0xFF as
  // dwStencilBitMask.
  pf.dwRGBBitCount = count;
  pf.dwRBitMask = mask1;
  pf.dwGBitMask = mask2;
  pf.dwBBitMask = mask3;
  pf.dwRGBAlphaBitMask = mask4;
  return pf;
}

const DWORD kRgb = DDPF_RGB;
const DWORD kArgb = DDPF_ALPHAPIXELS | DDPF_RGB;
const DWORD kZ = DDPF_ZBUFFER;
const DWORD kZs = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
const DWORD kBump = DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV;

// Masks must agree with the bit count: R5G6B5 uses 0xF800, 0x7E0 and 0x1F, that is 5 + 6 + 5 = 16
// bits. FourCC rows leave count and masks at 0.
const NamedPixelFormat kKnown[] = {
    {"FORMAT_R8G8B8", Pf(kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0)},
    {"FORMAT_A8R8G8B8", Pf(kArgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)},
    {"FORMAT_X8R8G8B8", Pf(kRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0)},
    {"FORMAT_R5G6B5", Pf(kRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0)},
    {"FORMAT_X1R5G5B5", Pf(kRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0)},
    {"FORMAT_P4", Pf(DDPF_PALETTEINDEXED4 | DDPF_RGB, 0, 4, 0, 0, 0, 0)},
    {"FORMAT_P8", Pf(DDPF_PALETTEINDEXED8 | DDPF_RGB, 0, 8, 0, 0, 0, 0)},
    {"FORMAT_A1R5G5B5", Pf(kArgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000)},
    {"FORMAT_X4R4G4B4", Pf(kRgb, 0, 16, 0xF00, 0xF0, 0xF, 0)},
    {"FORMAT_A4R4G4B4", Pf(kArgb, 0, 16, 0xF00, 0xF0, 0xF, 0xF000)},
    {"FORMAT_L8", Pf(DDPF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0)},
    {"FORMAT_A8L8", Pf(DDPF_ALPHAPIXELS | DDPF_LUMINANCE, 0, 16, 0xFF, 0, 0, 0xFF00)},
    {"FORMAT_V8U8", Pf(DDPF_BUMPDUDV, 0, 16, 0xFF, 0xFF00, 0, 0)},
    {"FORMAT_L6V5U5", Pf(kBump, 0, 16, 0x1F, 0x3E0, 0xFC00, 0)},
    {"FORMAT_L8V8U8", Pf(kBump, 0, 24, 0xFF, 0xFF00, 0xFF0000, 0)},
    {"FORMAT_UYVY", Pf(DDPF_FOURCC, MAKEFOURCC('U', 'Y', 'V', 'Y'), 0, 0, 0, 0, 0)},
    {"FORMAT_YUY2", Pf(DDPF_FOURCC, MAKEFOURCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0)},
    {"FORMAT_DXT1", Pf(DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0)},
    {"FORMAT_DXT3", Pf(DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '3'), 0, 0, 0, 0, 0)},
    {"FORMAT_DXT5", Pf(DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0)},
    {"FORMAT_R3G3B2", Pf(kRgb, 0, 8, 0xE0, 0x1C, 0x3, 0)},
    {"FORMAT_A8", Pf(DDPF_ALPHA, 0, 8, 0, 0, 0, 0)},
    // Depth formats: stencil bit depth, depth mask, stencil mask.
    {"FORMAT_Z16", Pf(kZ, 0, 16, 0, 0xFFFF, 0, 0)},
    {"FORMAT_Z32", Pf(kZ, 0, 32, 0, 0xFFFFFFFF, 0, 0)},
    {"FORMAT_Z15S1", Pf(kZs, 0, 16, 1, 0xFFFE, 0x1, 0)},
    {"FORMAT_Z24S8", Pf(kZs, 0, 32, 8, 0xFFFFFF00, 0xFF, 0)},
    {"FORMAT_S1Z15", Pf(kZs, 0, 16, 1, 0x7FFF, 0x8000, 0)},
    {"FORMAT_S8Z24", Pf(kZs, 0, 32, 8, 0xFFFFFF, 0xFF000000, 0)},
};

}  // namespace

const NamedPixelFormat* KnownPixelFormats() { return kKnown; }

// Taken from the array itself, so a new row is counted without a change here.
size_t KnownPixelFormatCount() { return sizeof(kKnown) / sizeof(kKnown[0]); }

// Compares names exactly, case included, row by row. The result points into the table, so the
// caller must not free it.
const NamedPixelFormat* FindKnownPixelFormat(const char* name) {
  if (name == nullptr) return nullptr;
  for (const NamedPixelFormat& known : kKnown) {
    if (std::strcmp(known.name, name) == 0) return &known;
  }
  return nullptr;
}
