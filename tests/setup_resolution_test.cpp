// A setup.cfg choice found again on a machine: by name with the handle as a
// tie-break, the default device when the name is gone, the mode in the found
// device's plain list, and the sound device by its description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "enum/d3dx_setup.h"
#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

constexpr char kTwin[] = "Twin Adapter \\ Twin HAL";
constexpr char kTwinPlus[] = "Twin Adapter \\ Twin HAL Plus";

SetupChoice Choice(int handle, const char* device, DWORD width, DWORD height, DWORD depth,
                   const char* sound) {
  SetupChoice choice{};
  choice.deviceHandle = handle;
  std::strcpy(choice.deviceName, device);
  choice.modeIndex = 0;
  choice.width = width;
  choice.height = height;
  choice.bitsPerPixel = depth;
  choice.soundEnabled = sound != nullptr;
  choice.soundPosition = sound != nullptr ? 0 : -1;
  std::strcpy(choice.soundName, sound != nullptr ? sound : "");
  return choice;
}

// The layer is started as a game starts it; it enumerates the machine at the
// first query, so a test may put its machine in place after this.
class SetupResolutionTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    ASSERT_EQ(D3DXInitialize(), S_OK);
  }
};

struct DeviceCase {
  const char* what;
  SetupChoice choice;
  SetupDeviceMatch match;
  DWORD handle;  // the device found; for kDefault the one D3DX_DEFAULT maps to
};

TEST_F(SetupResolutionTest, FindsTheDeviceByNameWithTheHandleBreakingTies) {
  UseMachine("setup_equal_names");
  // Two devices of one name and a third of another, in the layer's order.
  std::vector<DWORD> twins;
  DWORD plus = 0;
  const std::vector<DeviceDescription> devices = AllDescriptions();
  ASSERT_EQ(devices.size(), 3u);
  for (const DeviceDescription& device : devices) {
    if (std::strcmp(device.name, kTwin) == 0) twins.push_back(device.handle);
    if (std::strcmp(device.name, kTwinPlus) == 0) plus = device.handle;
  }
  ASSERT_EQ(twins.size(), 2u);
  const int second = static_cast<int>(twins[1]);
  DeviceDescription best{};
  ASSERT_EQ(D3DXGetDeviceDescription(D3DX_DEFAULT, &best), S_OK);

  const DeviceCase cases[] = {
      {"name and handle, the second of equal names", Choice(second, kTwin, 640, 480, 16, nullptr),
       D3DX_DEVICE_MATCH_NAME_AND_HANDLE, twins[1]},
      {"handle now held by another name: the first of the name",
       Choice(static_cast<int>(plus), kTwin, 640, 480, 16, nullptr), D3DX_DEVICE_MATCH_NAME,
       twins[0]},
      {"handle beyond the list", Choice(9, kTwinPlus, 640, 480, 16, nullptr),
       D3DX_DEVICE_MATCH_NAME, plus},
      {"a negative handle", Choice(-1, kTwin, 640, 480, 16, nullptr), D3DX_DEVICE_MATCH_NAME,
       twins[0]},
      {"a name that is only a prefix is gone", Choice(0, "Twin Adapter", 640, 480, 16, nullptr),
       D3DX_DEVICE_MATCH_DEFAULT, best.handle},
      {"an empty name is gone", Choice(0, "", 640, 480, 16, nullptr), D3DX_DEVICE_MATCH_DEFAULT,
       best.handle},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetupResolution resolution{};
    ASSERT_EQ(D3DXResolveSetupChoice(c.choice, &resolution), S_OK);
    EXPECT_EQ(resolution.deviceMatch, c.match);
    EXPECT_EQ(resolution.device.handle, c.handle);
    const char* text = D3DXDeviceMismatchText(resolution);
    if (c.match == D3DX_DEVICE_MATCH_DEFAULT) {
      EXPECT_STREQ(text, "device gone");
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
}

TEST_F(SetupResolutionTest, LooksTheModeUpInTheFoundDevicesPlainList) {
  // The default machine's first device offers more than one mode.
  DeviceDescription device{};
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), S_OK);
  const DWORD count = D3DXQueryVideoModeCount(0, 0);
  ASSERT_GE(count, 2u);
  VideoMode last{};
  ASSERT_EQ(D3DXGetVideoMode(0, 0, count - 1, &last), S_OK);

  SetupChoice offered = Choice(0, device.name, last.width, last.height, last.bitsPerPixel, nullptr);
  SetupResolution resolution{};
  ASSERT_EQ(D3DXResolveSetupChoice(offered, &resolution), S_OK);
  EXPECT_TRUE(resolution.modeOffered);
  EXPECT_EQ(resolution.modeIndex, count - 1) << "the size decides, not the stale index 0";
  EXPECT_EQ(resolution.mode.width, last.width);
  EXPECT_EQ(D3DXModeMismatchText(resolution), nullptr);

  const SetupChoice missing = Choice(0, device.name, 1234, 567, 16, nullptr);
  ASSERT_EQ(D3DXResolveSetupChoice(missing, &resolution), S_OK);
  EXPECT_FALSE(resolution.modeOffered);
  EXPECT_EQ(resolution.mode.width, 1234u);
  EXPECT_EQ(resolution.mode.height, 567u);
  EXPECT_STREQ(D3DXModeMismatchText(resolution), "mode not offered by this device");
}

// No setup.ini stands beside this test: the built-in six are the game's
// table, which tells but never refuses a mode the device offers. A team's
// table is met beside a game in mode_table_scenario_test.
TEST_F(SetupResolutionTest, ChecksTheModeAgainstTheBuiltInTable) {
  DeviceDescription device{};
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), S_OK);
  const struct {
    DWORD width, height, depth;
    int allowed;
  } cases[] = {{640, 480, 16, 1}, {800, 600, 32, 1}, {1600, 1200, 32, 0}, {640, 480, 24, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth));
    SetupModeCheck check;
    std::memset(&check, 0x5A, sizeof(check));
    ASSERT_EQ(D3DXCheckSetupMode(Choice(0, device.name, c.width, c.height, c.depth, nullptr), &check), S_OK);
    EXPECT_EQ(check.modeAllowed, c.allowed);
    EXPECT_EQ(check.modeTableOfTeam, 0);
    EXPECT_EQ(D3DXModeTableMismatchText(check), nullptr);
  }
}

TEST(SetupModeCheckText, OnlyATeamsTableLackingTheModeRefusesIt) {
  const struct {
    SetupModeCheck check;
    const char* text;
  } cases[] = {
      {{1, 1}, nullptr},
      {{0, 1}, "mode not among the game's modes"},
      {{1, 0}, nullptr},
      {{0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.check.modeAllowed) + " " + std::to_string(c.check.modeTableOfTeam));
    EXPECT_STREQ(D3DXModeTableMismatchText(c.check), c.text);
  }
}

// A game built against 1.0 allocates the record at its 1.0 size, which
// names no field beyond soundDescription: the layer writes none past it.
TEST_F(SetupResolutionTest, WritesNoBytePastTheRecordOfRelease1_0) {
  constexpr size_t kRecordOf1_0 = sizeof(void*) == 8 ? 640 : 628;
  constexpr size_t kGuard = 64;
  alignas(SetupResolution) unsigned char buffer[kRecordOf1_0 + kGuard];
  std::memset(buffer, 0xA5, sizeof(buffer));
  DeviceDescription device{};
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), S_OK);
  SetupResolution* resolution = reinterpret_cast<SetupResolution*>(buffer);
  ASSERT_EQ(D3DXResolveSetupChoice(Choice(0, device.name, 640, 480, 16, "Primary Sound Driver"), resolution), S_OK);
  EXPECT_EQ(resolution->deviceMatch, D3DX_DEVICE_MATCH_NAME_AND_HANDLE);
  for (size_t i = kRecordOf1_0; i < sizeof(buffer); ++i) {
    ASSERT_EQ(buffer[i], 0xA5) << "byte " << i - kRecordOf1_0 << " past the record";
  }
}

struct SoundCase {
  const char* what;
  const char* chosen;  // null: sound disabled
  SetupSoundMatch match;
  const char* guid;  // null: no GUID expected
  const char* text;
};

TEST_F(SetupResolutionTest, FindsTheSoundDeviceByItsWholeDescription) {
  UseMachine("setup_equal_names");
  const SoundCase cases[] = {
      {"the first of equal descriptions", "Speaker", D3DX_SOUND_MATCH_DESCRIPTION,
       "{C1000000-0000-0000-0000-000000000001}", nullptr},
      {"a longer description", "Speakers", D3DX_SOUND_MATCH_DESCRIPTION,
       "{C2000000-0000-0000-0000-000000000002}", nullptr},
      {"a prefix of a description", "Speak", D3DX_SOUND_MATCH_GONE, nullptr,
       "sound device gone"},
      {"another case", "speaker", D3DX_SOUND_MATCH_GONE, nullptr, "sound device gone"},
      {"disabled", nullptr, D3DX_SOUND_MATCH_DISABLED, nullptr, "sound disabled"},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetupResolution resolution{};
    ASSERT_EQ(D3DXResolveSetupChoice(Choice(0, kTwin, 640, 480, 16, c.chosen), &resolution), S_OK);
    EXPECT_EQ(resolution.soundMatch, c.match);
    EXPECT_EQ(resolution.soundHasGuid, c.guid != nullptr);
    if (c.guid != nullptr) {
      EXPECT_EQ(GuidText(resolution.soundGuid), c.guid);
      EXPECT_STREQ(resolution.soundDescription, c.chosen);
    }
    EXPECT_STREQ(D3DXSoundMismatchText(resolution), c.text);
  }
}

TEST_F(SetupResolutionTest, TheDeviceReportedWithoutAGuidIsTheDefaultSoundDevice) {
  DeviceDescription device{};
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), S_OK);
  VideoMode mode{};
  ASSERT_EQ(D3DXGetVideoMode(0, 0, 0, &mode), S_OK);
  SetupResolution resolution{};
  ASSERT_EQ(D3DXResolveSetupChoice(Choice(0, device.name, mode.width, mode.height,
                                          mode.bitsPerPixel, "Primary Sound Driver"),
                                   &resolution),
            S_OK);
  EXPECT_EQ(resolution.soundMatch, D3DX_SOUND_MATCH_DESCRIPTION);
  EXPECT_FALSE(resolution.soundHasGuid);
  EXPECT_STREQ(resolution.soundDescription, "Primary Sound Driver");
  EXPECT_EQ(resolution.deviceMatch, D3DX_DEVICE_MATCH_NAME_AND_HANDLE);
  EXPECT_TRUE(resolution.modeOffered);
}

// An editor may add or drop spaces and tabs at a name's end; a name that
// really ends in one (this machine's device and sound names) still matches
// itself, and a name that differs before them is still gone.
TEST_F(SetupResolutionTest, NamesMatchWithTrailingBlanksIgnoredOnBothSides) {
  UseMachine("setup_trailing_blanks");
  const char kPadded[] = "Padded Adapter \\ Padded HAL ";
  struct NameCase {
    const char* device;
    const char* sound;
    bool matched;
  };
  const NameCase cases[] = {
      {kPadded, "Speaker\t", true},
      {"Padded Adapter \\ Padded HAL", "Speaker", true},
      {"Padded Adapter \\ Padded HAL \t ", "Speaker  ", true},
      {"Padded Adapter \\ Padded HA", "Speake", false},
      {"Padded Adapter \\ Padded HAL x", "Speaker x", false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.device);
    SetupResolution resolution{};
    ASSERT_EQ(D3DXResolveSetupChoice(Choice(0, c.device, 640, 480, 16, c.sound), &resolution), S_OK);
    EXPECT_EQ(resolution.deviceMatch,
              c.matched ? D3DX_DEVICE_MATCH_NAME_AND_HANDLE : D3DX_DEVICE_MATCH_DEFAULT);
    EXPECT_EQ(resolution.soundMatch, c.matched ? D3DX_SOUND_MATCH_DESCRIPTION : D3DX_SOUND_MATCH_GONE);
    if (c.matched) {
      EXPECT_STREQ(resolution.soundDescription, "Speaker\t") << "as reported";
    }
  }
}

// Sound that cannot be enumerated leaves the device and mode to start.
TEST_F(SetupResolutionTest, AFailedSoundEnumerationIsADeviceGone) {
  ASSERT_TRUE(sim::FailCall("DirectSoundEnumerateA", 1, E_FAIL));
  DeviceDescription device{};
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), S_OK);
  SetupResolution resolution{};
  ASSERT_EQ(D3DXResolveSetupChoice(Choice(0, device.name, 640, 480, 16, "Primary Sound Driver"),
                                   &resolution),
            S_OK);
  EXPECT_EQ(resolution.soundMatch, D3DX_SOUND_MATCH_GONE);
  EXPECT_EQ(resolution.deviceMatch, D3DX_DEVICE_MATCH_NAME_AND_HANDLE);
}

TEST_F(SetupResolutionTest, AMachineWithoutDevicesIsTheLayersFailure) {
  UseMachine("no_drivers");
  SetupResolution resolution{};
  resolution.modeIndex = 77;
  const HRESULT result =
      D3DXResolveSetupChoice(Choice(0, kTwin, 640, 480, 16, "Speaker"), &resolution);
  EXPECT_TRUE(FAILED(result));
  DeviceDescription untouched{};
  EXPECT_EQ(result, D3DXGetDeviceDescription(D3DX_DEFAULT, &untouched)) << "not the layer's result";
  EXPECT_EQ(resolution.modeIndex, 77u) << "a failed resolution changed the record";
}

#ifndef _WIN32
// A record whose names fill their arrays with no terminator, as strncpy
// leaves them, that ends where a page no one may read begins: answered,
// with nothing read past the record.
TEST_F(SetupResolutionTest, NamesFillingTheirArraysAreNotReadPast) {
  UseMachine("setup_equal_names");
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  SetupChoice* choice = reinterpret_cast<SetupChoice*>(static_cast<char*>(pages) + page - sizeof(SetupChoice));
  *choice = Choice(0, kTwin, 640, 480, 16, "x");
  for (const bool soundEnabled : {true, false}) {
    std::memset(choice->deviceName, 'A', sizeof(choice->deviceName));
    std::memset(choice->soundName, 'A', sizeof(choice->soundName));
    choice->soundEnabled = soundEnabled;
    SetupResolution resolution{};
    EXPECT_EQ(D3DXResolveSetupChoice(choice, &resolution), S_OK);
    EXPECT_EQ(resolution.deviceMatch, D3DX_DEVICE_MATCH_DEFAULT);
    EXPECT_EQ(resolution.soundMatch, soundEnabled ? D3DX_SOUND_MATCH_GONE : D3DX_SOUND_MATCH_DISABLED);
  }
  ::munmap(pages, 2 * page);
}
#endif

}  // namespace
