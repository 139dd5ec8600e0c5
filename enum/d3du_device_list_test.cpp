// The composition of a device's display name; the device list itself is
// exercised on simulated machines in the scenario tests.
#include "enum/d3du_device_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The name field with guard bytes behind it, to see nothing lands past it.
struct GuardedName {
  char name[256];
  char guard[32];
};

TEST(DeviceNameTest, JoinsDriverAndDeviceAndCutsAfter255Characters) {
  struct Case {
    std::string driver;
    std::string device;
    std::string expected;
  };
  const std::string longDriver(300, 'd');
  const Case cases[] = {
      {"Example Adapter", "Example HAL", "Example Adapter \\ Example HAL"},
      {"", "", " \\ "},
      {std::string(252, 'd'), "HAL", std::string(252, 'd') + " \\ "},
      {std::string(250, 'd'), "HAL", std::string(250, 'd') + " \\ HA"},
      {longDriver, "HAL", longDriver.substr(0, 255)},
  };
  for (const Case& c : cases) {
    GuardedName field;
    std::memset(&field, 0x5A, sizeof(field));
    ComposeDeviceName(field.name, c.driver.c_str(), c.device.c_str());
    EXPECT_EQ(std::string(field.name), c.expected);
    for (char guard : field.guard) ASSERT_EQ(guard, 0x5A);
  }
}

TEST(DeviceNameTest, MissingTextsCountAsEmpty) {
  GuardedName field;
  ComposeDeviceName(field.name, nullptr, "RGB");
  EXPECT_STREQ(field.name, " \\ RGB");
  ComposeDeviceName(field.name, "Adapter", nullptr);
  EXPECT_STREQ(field.name, "Adapter \\ ");
}

}  // namespace
