// The dialog's two rules at their edges: the last handle and the last mode
// index it looks at, the levels it lists, and modes that differ from an
// allowed one in one field only.
#include <gtest/gtest.h>

#include "enum/setup_offer.h"

#include <string>

namespace {

TEST(SetupOfferTest, ListsHardwareDevicesAmongTheFirst32) {
  struct Case {
    DWORD handle;
    DWORD level;
    DeviceOffer expected;
  };
  const Case cases[] = {
      {0, LEVEL_HW_RASTER, DeviceOffer::kListed},
      {31, LEVEL_HW_TRANSFORM_LIGHTING, DeviceOffer::kListed},
      {32, LEVEL_HW_RASTER, DeviceOffer::kBeyondDeviceLimit},
      {32, LEVEL_SW_RGB, DeviceOffer::kBeyondDeviceLimit},
      {1, LEVEL_SW_RGB, DeviceOffer::kNotHardware},
      {1, LEVEL_SW_REFERENCE, DeviceOffer::kNotHardware},
      {1, LEVEL_NULL_DEVICE, DeviceOffer::kNotHardware},
      // The zeroed record of a description that could not be fetched.
      {1, 0, DeviceOffer::kNotHardware},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetupDeviceOffer(c.handle, c.level), c.expected) << c.handle << " " << c.level;
  }
}

TEST(SetupOfferTest, ListsTheGameModesAmongTheFirst64) {
  struct Case {
    DWORD index;
    VideoMode mode;
    ModeOffer expected;
  };
  const Case cases[] = {
      {0, {512, 384, 16, 0}, ModeOffer::kListed},
      {63, {800, 600, 32, 85}, ModeOffer::kListed},  // the rate is not compared
      {64, {640, 480, 16, 0}, ModeOffer::kBeyondModeLimit},
      {2, {640, 480, 24, 0}, ModeOffer::kNotAllowed},
      {2, {640, 400, 16, 0}, ModeOffer::kNotAllowed},
      {2, {1024, 480, 16, 0}, ModeOffer::kNotAllowed},
      {2, {0, 0, 0, 0}, ModeOffer::kNotAllowed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetupModeOffer(c.index, c.mode), c.expected) << c.index << " " << c.mode.width;
  }
}

// A team's table replaces the six and lifts the fetch limit; the built-in
// table put back restores both.
TEST(SetupOfferTest, ATeamsTableListsItsModesPastTheFirst64) {
  ModesInForce team{};
  std::string reason;
  ASSERT_TRUE(ParseModeTable("1280x720x32, desktopx32", &team.table, &reason));
  team.fromTeam = true;
  UseModeTable(team, 1920, 1080);
  EXPECT_EQ(FetchedModeLimit(), kMaxTeamFetchedModes);
  EXPECT_EQ(SetupModeOffer(100, {1280, 720, 32, 60}), ModeOffer::kListed);
  EXPECT_EQ(SetupModeOffer(119, {1920, 1080, 32, 0}), ModeOffer::kListed);
  EXPECT_EQ(SetupModeOffer(3, {640, 480, 16, 0}), ModeOffer::kNotAllowed);
  EXPECT_EQ(SetupModeOffer(kMaxTeamFetchedModes, {1280, 720, 32, 0}), ModeOffer::kBeyondModeLimit);

  // A desktop of no known size allows nothing, not even a zeroed record.
  UseModeTable(team, 0, 0);
  EXPECT_EQ(SetupModeOffer(5, {0, 0, 32, 0}), ModeOffer::kNotAllowed);
  EXPECT_EQ(SetupModeOffer(5, {1920, 1080, 32, 0}), ModeOffer::kNotAllowed);

  UseModeTable(ModesInForce{BuiltInModeTable(), false, 0}, 1920, 1080);
  EXPECT_EQ(FetchedModeLimit(), kMaxFetchedModes);
  EXPECT_EQ(allowedModeCount, 6);
  EXPECT_EQ(SetupModeOffer(64, {640, 480, 16, 0}), ModeOffer::kBeyondModeLimit);
  EXPECT_EQ(SetupModeOffer(2, {640, 480, 16, 0}), ModeOffer::kListed);
}

}  // namespace
