// The two mode lists of a device as the public functions hand them out:
// the plain list (one entry per mode, refresh rate 0) and the pair list (one
// entry per mode and refresh rate).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/layer_fixture.h"

namespace {

std::string Text(const VideoMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
         std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.refreshRate);
}

// Every entry of the list `flags` selects, joined by spaces.
std::string ReadModes(DWORD handle, DWORD flags) {
  const DWORD count = D3DXQueryVideoModeCount(handle, flags);
  std::string text;
  for (DWORD index = 0; index < count; ++index) {
    VideoMode mode;
    EXPECT_EQ(D3DXGetVideoMode(handle, flags, index, &mode), RESULT_OK) << index;
    text += (index == 0 ? "" : " ") + Text(mode);
  }
  return text;
}

using VideoModeScenarioTest = LayerFixture;

TEST_F(VideoModeScenarioTest, PlainListHasEachModeOncePairListEachRate) {
  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  const std::string plain = "640x480x16@0 800x600x16@0";
  const std::string pairs = "640x480x16@60 640x480x16@75 800x600x16@60";
  // Only bit 0 of the flags counts.
  for (DWORD flags : {0u, 2u, 0xFFFFFFFEu}) EXPECT_EQ(ReadModes(0, flags), plain) << flags;
  for (DWORD flags : {1u, 3u, 0xFFFFFFFFu}) EXPECT_EQ(ReadModes(0, flags), pairs) << flags;
  EXPECT_EQ(ReadModes(D3DX_DEFAULT, 1), pairs) << "a request reads its device's modes";
}

TEST_F(VideoModeScenarioTest, ModesStandSortedOnceEachWithTheirRatesAscending) {
  UseMachine("modes");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  // Handle 1 is the primary display's HAL; handle 0 the adapter without modes.
  DeviceDescription primary;
  ASSERT_EQ(D3DXGetDeviceDescription(1, &primary), RESULT_OK);
  ASSERT_EQ(primary.isPrimaryDisplay, 1u);
  EXPECT_EQ(ReadModes(1, 0), "640x400x8@0 640x480x16@0 640x480x32@0 800x600x16@0");
  EXPECT_EQ(ReadModes(1, 1),
            "640x400x8@0 640x480x16@0 640x480x16@60 640x480x16@85 640x480x32@60 800x600x16@60");
}

TEST_F(VideoModeScenarioTest, DeviceWithoutModesSucceedsWithoutTouchingTheRecord) {
  UseMachine("modes");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  for (DWORD flags : {0u, 1u}) {
    EXPECT_EQ(D3DXQueryVideoModeCount(0, flags), 0u);
    for (DWORD index : {0u, 7u, 0xFFFFFFFFu}) {
      VideoMode mode;
      std::memset(&mode, 0x5A, sizeof(mode));
      const VideoMode before = mode;
      EXPECT_EQ(D3DXGetVideoMode(0, flags, index, &mode), RESULT_OK);
      EXPECT_EQ(std::memcmp(&mode, &before, sizeof(mode)), 0);
    }
  }
}

}  // namespace
