// The dialog's two rules at their edges: the last handle and the last mode
// index it looks at, the levels it lists, and modes that differ from an
// allowed one in one field only.
#include <gtest/gtest.h>

#include "enum/setup_offer.h"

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

}  // namespace
