// LookupSurfaceFormat and the flag rules of ProbeSurfaceFormat that need no
// platform object. The surface test (FMT_RENDERABLE) runs on a simulated
// machine in the scenario tests.
#include "hel/surface_format_probe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a format from its eight 32-bit words, in memory order after dwSize. The words are unions,
// so their meaning follows the flags: for a depth format `count` is the depth in bits, `mask1` the
// stencil bit count, `mask2` the depth mask and `mask3` the stencil mask.
DDPIXELFORMAT Words(DWORD flags, DWORD fourCC, DWORD count, DWORD mask1, DWORD mask2, DWORD mask3,
                    DWORD mask4) {
  const DWORD words[8] = {sizeof(DDPIXELFORMAT), flags, fourCC, count, mask1, mask2, mask3, mask4};
  DDPIXELFORMAT pixelFormat;
  std::memcpy(&pixelFormat, words, sizeof(pixelFormat));
  return pixelFormat;
}

// Returns a reference into the table, so `code` must be one the table holds; EXPECT_NE reports a
// missing entry but does not return.
const DDPIXELFORMAT& Entry(int32_t code) {
  const SurfaceFormatEntry* entry = FindSurfaceFormatByCode(code);
  EXPECT_NE(entry, nullptr) << code;
  return entry->pixelFormat;
}

// Flags without platform objects: the surface test is never attempted.
DWORD StaticFlags(const DDPIXELFORMAT& pixelFormat) {
  // The null interfaces rule out FMT_RENDERABLE, so the device GUID has no influence on the
  // result.
  return ProbeSurfaceFormat(&pixelFormat, LookupSurfaceFormat(&pixelFormat), nullptr, nullptr,
                            IID_IDirect3DRGBDevice);
}

// Lookup returns the first match, so this also fails if two entries with different codes share the
// same bytes.
TEST(SurfaceFormatProbeTest, EveryTableEntryLooksUpAsItsOwnCode) {
  for (size_t i = 0; i < SurfaceFormatTableSize(); ++i) {
    const SurfaceFormatEntry& entry = SurfaceFormatTable()[i];
    EXPECT_EQ(LookupSurfaceFormat(&entry.pixelFormat), entry.code) << entry.name;
  }
  EXPECT_EQ(LookupSurfaceFormat(nullptr), FORMAT_NONE);
}

TEST(SurfaceFormatProbeTest, AnyDifferingMemberGivesNoCode) {
  for (int word = 0; word < 8; ++word) {
    DDPIXELFORMAT pixelFormat = Entry(FORMAT_Z16);
    DWORD words[8];
    std::memcpy(words, &pixelFormat, sizeof(words));
    // Flipping bit 16 changes the word whatever it held; a zero becomes 65536. One altered word
    // per pass shows that each of the eight takes part in the comparison.
    words[word] ^= 0x00010000u;
    std::memcpy(&pixelFormat, words, sizeof(words));
    EXPECT_EQ(LookupSurfaceFormat(&pixelFormat), FORMAT_NONE) << "word " << word;
  }
}

TEST(SurfaceFormatProbeTest, KnownCodesTakeTheirFlagsFromTheCode) {
  struct Expected {
    int32_t code;
    DWORD flags;
  };
  // Expected flags combine the code ranges and single codes in FlagsOfCode. FORMAT_L6V5U5, for
  // example, lies in the bump range and is also named for luminance, giving 0x08 | 0x10 = 0x18.
  const Expected table[] = {
      {FORMAT_R8G8B8, FMT_RGB},      {FORMAT_A8R8G8B8, FMT_RGB},
      {FORMAT_X8R8G8B8, 0},          {FORMAT_R5G6B5, FMT_RGB},
      {FORMAT_X1R5G5B5, FMT_RGB},    {FORMAT_P4, FMT_RGB},
      {FORMAT_P8, FMT_RGB},          {FORMAT_A1R5G5B5, FMT_RGB},
      {FORMAT_X4R4G4B4, FMT_RGB},    {FORMAT_A4R4G4B4, FMT_RGB},
      {FORMAT_L8, FMT_LUMINANCE},    {FORMAT_A8L8, 0},
      {FORMAT_V8U8, FMT_BUMP},       {FORMAT_L6V5U5, FMT_BUMP | FMT_LUMINANCE},
      {FORMAT_L8V8U8, FMT_BUMP | FMT_LUMINANCE},
      {FORMAT_UYVY, 0},              {FORMAT_YUY2, 0},
      {FORMAT_DXT1, FMT_RGB},        {FORMAT_DXT3, FMT_RGB},
      {FORMAT_DXT5, FMT_RGB},        {FORMAT_R3G3B2, FMT_RGB},
      {FORMAT_A8, 0},                {FORMAT_Z16, FMT_DEPTH},
      {FORMAT_Z32, FMT_DEPTH},       {FORMAT_Z15S1, FMT_DEPTH | FMT_STENCIL},
      {FORMAT_Z24S8, FMT_DEPTH | FMT_STENCIL},
      {FORMAT_S1Z15, FMT_DEPTH | FMT_STENCIL},
      {FORMAT_S8Z24, FMT_DEPTH | FMT_STENCIL},
  };
  // Ties the rows to the table size, so a format added to the table fails here until its flags are
  // listed too.
  ASSERT_EQ(sizeof(table) / sizeof(table[0]), SurfaceFormatTableSize());
  for (const Expected& expected : table) {
    EXPECT_EQ(StaticFlags(Entry(expected.code)), expected.flags) << "code " << expected.code;
  }
}

TEST(SurfaceFormatProbeTest, UnknownFormatsTakeTheirFlagsFromWhatTheyReport) {
  struct Case {
    const char* what;
    DDPIXELFORMAT pixelFormat;
    DWORD flags;
  };
  // The first case sets an alpha mask that means nothing for a depth format, yet the bytewise
  // lookup misses and the reported flags decide. A depth flag with zero bits gives 0 rather than
  // FMT_RGB, because the flag alone rules out the colour fallback. Bump luminance collects three
  // flags: 0x04 | 0x08 | 0x10 = 0x1C.
  const Case cases[] = {
      {"Z16 with one more member", Words(DDPF_ZBUFFER, 0, 16, 0, 0xFFFF, 0, 1), FMT_DEPTH},
      {"z-pixels with a depth", Words(DDPF_ZPIXELS, 0, 24, 0, 0, 0, 0), FMT_DEPTH},
      {"depth flag without a depth", Words(DDPF_ZBUFFER, 0, 0, 0, 0xFFFF, 0, 0), 0},
      {"depth and stencil", Words(DDPF_ZBUFFER | DDPF_STENCILBUFFER, 0, 32, 4, 0xFFFFFFF0, 0xF, 0),
       FMT_DEPTH | FMT_STENCIL},
      {"stencil flag without stencil bits",
       Words(DDPF_ZBUFFER | DDPF_STENCILBUFFER, 0, 32, 0, 0xFFFFFF00, 0xFF, 0), FMT_DEPTH},
      {"colour outside the table", Words(DDPF_RGB, 0, 16, 0xF000, 0x0F00, 0x00F0, 0), FMT_RGB},
      {"luminance outside the table", Words(DDPF_LUMINANCE, 0, 4, 0xF, 0, 0, 0),
       FMT_RGB | FMT_LUMINANCE},
      {"YUV outside the table", Words(DDPF_FOURCC, MAKEFOURCC('Y', 'V', '1', '2'), 0, 0, 0, 0, 0),
       FMT_RGB},
      {"du/dv outside the table", Words(DDPF_BUMPDUDV, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0),
       FMT_RGB | FMT_BUMP},
      {"bump luminance outside the table",
       Words(DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0),
       FMT_RGB | FMT_BUMP | FMT_LUMINANCE},
  };
  for (const Case& c : cases) {
    // Checked first because a format the table knows would take its flags from its code, and the
    // case would no longer exercise the rules for unknown formats.
    EXPECT_EQ(LookupSurfaceFormat(&c.pixelFormat), FORMAT_NONE) << c.what;
    EXPECT_EQ(StaticFlags(c.pixelFormat), c.flags) << c.what;
  }
  // The null check must precede the FORMAT_NONE branch, which dereferences the format.
  EXPECT_EQ(ProbeSurfaceFormat(nullptr, FORMAT_NONE, nullptr, nullptr, IID_IDirect3DRGBDevice), 0u);
}

}  // namespace
