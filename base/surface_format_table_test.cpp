/*
 * Checks the surface format table from two sides. One test walks every entry and compares it with
 * the platform's list and with both lookups; the other uses literal codes, names and bit counts,
 * so a renumbered constant fails even if the table agrees with itself.
 */
#include "base/surface_format_table.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/pixel_formats.h"

namespace {

// The codes are stored in d3dx.dat; each must keep its value and its bytes.
TEST(SurfaceFormatTable, CodesAreUniqueAndEachIsItsPlatformFormat) {
  // Equal sizes, with each entry found by name below, mean no platform format is left without a
  // code.
  ASSERT_EQ(SurfaceFormatTableSize(), KnownPixelFormatCount());
  std::set<int32_t> codes;
  for (size_t i = 0; i < SurfaceFormatTableSize(); ++i) {
    const SurfaceFormatEntry& entry = SurfaceFormatTable()[i];
    EXPECT_TRUE(codes.insert(entry.code).second) << entry.name;
    const NamedPixelFormat* known = FindKnownPixelFormat(entry.name);
    ASSERT_NE(known, nullptr) << entry.name;
    EXPECT_EQ(std::memcmp(&entry.pixelFormat, &known->format, sizeof(DDPIXELFORMAT)), 0) << entry.name;
    EXPECT_EQ(entry.pixelFormat.dwSize, sizeof(DDPIXELFORMAT)) << entry.name;
    // Compares addresses: a duplicate code or name would return the earlier row and fail here.
    EXPECT_EQ(FindSurfaceFormatByCode(entry.code), &entry);
    EXPECT_EQ(FindSurfaceFormatByName(entry.name), &entry);
  }
}

TEST(SurfaceFormatTable, LooksUpStoredValues) {
  struct Case {
    int32_t code;
    const char* name;
    DWORD bits;
  };
  const Case cases[] = {
      {1, "FORMAT_R8G8B8", 24}, {4, "FORMAT_R5G6B5", 16}, {7, "FORMAT_P8", 8},
      {22, "FORMAT_A8", 8},     {256, "FORMAT_Z16", 16},  {261, "FORMAT_S8Z24", 32},
  };
  for (const Case& c : cases) {
    const SurfaceFormatEntry* entry = FindSurfaceFormatByCode(c.code);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_STREQ(entry->name, c.name);
    EXPECT_EQ(entry->pixelFormat.dwRGBBitCount, c.bits) << c.name;
  }
  EXPECT_EQ(FindSurfaceFormatByCode(0), nullptr);
  // 23 falls in the gap between FORMAT_A8 (22) and FORMAT_Z16 (256).
  EXPECT_EQ(FindSurfaceFormatByCode(23), nullptr);
  EXPECT_EQ(FindSurfaceFormatByName("FORMAT_NONE"), nullptr);
  EXPECT_EQ(FindSurfaceFormatByName(nullptr), nullptr);
}

}  // namespace
