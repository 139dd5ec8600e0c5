// The C interface's functions that take pointers where the C++ header takes
// references: a null pointer from a C caller is refused, never followed.
#include "enum/d3dx_c.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

TEST(CInterface, NullArgumentsAreRefusedAndNothingIsTouched) {
  SetupChoice choice;
  std::memset(&choice, 0x5A, sizeof(choice));
  const SetupChoice before = choice;
  SetupParseError error{};
  SetupResolution resolution{};
  const char text[] = "D3DDRIVER:   [0] A\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [-1] DISABLED\n";

  EXPECT_EQ(D3DXParseSetupText(nullptr, 10, &choice, &error), 0);
  EXPECT_EQ(D3DXParseSetupText(text, sizeof(text) - 1, nullptr, &error), 0);
  EXPECT_EQ(D3DXParseSetupText(text, sizeof(text) - 1, &choice, nullptr), 0);
  EXPECT_EQ(std::memcmp(&choice, &before, sizeof(choice)), 0);
  EXPECT_EQ(D3DXParseSetupText(text, sizeof(text) - 1, &choice, &error), 1);

  EXPECT_EQ(D3DXResolveSetupChoice(static_cast<const SetupChoice*>(nullptr), &resolution), E_INVALIDARG);
  EXPECT_EQ(D3DXResolveSetupChoice(&choice, nullptr), E_INVALIDARG);
  EXPECT_EQ(D3DXDeviceMismatchText(static_cast<const SetupResolution*>(nullptr)), nullptr);
  EXPECT_EQ(D3DXModeMismatchText(static_cast<const SetupResolution*>(nullptr)), nullptr);
  EXPECT_EQ(D3DXSoundMismatchText(static_cast<const SetupResolution*>(nullptr)), nullptr);
  EXPECT_EQ(D3DXBestSetupChoice(nullptr), E_INVALIDARG);

  SetupModeCheck check;
  std::memset(&check, 0x5A, sizeof(check));
  EXPECT_EQ(D3DXCheckSetupMode(static_cast<const SetupChoice*>(nullptr), &check), E_INVALIDARG);
  EXPECT_EQ(D3DXCheckSetupMode(&choice, nullptr), E_INVALIDARG);
  EXPECT_EQ(check.modeAllowed, 0x5A5A5A5A);
  EXPECT_EQ(check.modeTableOfTeam, 0x5A5A5A5A);
  EXPECT_EQ(D3DXModeTableMismatchText(static_cast<const SetupModeCheck*>(nullptr)), nullptr);
}

// Games built against 1.0 allocate SetupResolution by its 1.0 size and
// read it by its 1.0 offsets; the record has no size field that would let
// it grow. The header's own checks may be edited with the record, so the
// 1.0 numbers stand here too, for either bitness this test is built for.
TEST(CInterface, SetupResolutionKeepsItsLayoutOfRelease1_0) {
  const bool wide = sizeof(void*) == 8;
  EXPECT_EQ(sizeof(SetupResolution), wide ? 640u : 628u);
  EXPECT_EQ(offsetof(SetupResolution, deviceMatch), 0u);
  EXPECT_EQ(offsetof(SetupResolution, device), wide ? 8u : 4u);
  EXPECT_EQ(offsetof(SetupResolution, modeOffered), wide ? 336u : 324u);
  EXPECT_EQ(offsetof(SetupResolution, modeIndex), wide ? 340u : 328u);
  EXPECT_EQ(offsetof(SetupResolution, mode), wide ? 344u : 332u);
  EXPECT_EQ(offsetof(SetupResolution, soundMatch), wide ? 360u : 348u);
  EXPECT_EQ(offsetof(SetupResolution, soundHasGuid), wide ? 364u : 352u);
  EXPECT_EQ(offsetof(SetupResolution, soundGuid), wide ? 368u : 356u);
  EXPECT_EQ(offsetof(SetupResolution, soundDescription), wide ? 384u : 372u);
  EXPECT_EQ(sizeof(SetupModeCheck), 8u);
  EXPECT_EQ(offsetof(SetupModeCheck, modeAllowed), 0u);
  EXPECT_EQ(offsetof(SetupModeCheck, modeTableOfTeam), 4u);
}

// The best choice is one the game's own resolution finds exactly as stated:
// what a game without setup.cfg starts is what setup.exe /auto would write.
TEST(CInterface, TheBestChoiceResolvesToItself) {
  SetupChoice choice;
  std::memset(&choice, 0x5A, sizeof(choice));
  ASSERT_EQ(D3DXBestSetupChoice(&choice), S_OK);
  SetupResolution resolution{};
  ASSERT_EQ(D3DXResolveSetupChoice(&choice, &resolution), S_OK);
  EXPECT_EQ(resolution.deviceMatch, D3DX_DEVICE_MATCH_NAME_AND_HANDLE);
  EXPECT_EQ(resolution.device.hardwareLevel, LEVEL_HW_TRANSFORM_LIGHTING) << resolution.device.name;
  EXPECT_TRUE(resolution.modeOffered);
  EXPECT_EQ(resolution.modeIndex, static_cast<DWORD>(choice.modeIndex));
  EXPECT_EQ(resolution.soundMatch, choice.soundEnabled ? D3DX_SOUND_MATCH_DESCRIPTION : D3DX_SOUND_MATCH_DISABLED);
  D3DXUninitialize();
}

// The layer that runs, its headers and the project state one version.
TEST(CInterface, VersionIsTheProjectsInTheHeaderAndAtRunTime) {
  EXPECT_STREQ(D3DX_VERSION_STRING, D3DU_PROJECT_VERSION);
  EXPECT_EQ(D3DXGetVersion(), D3DX_VERSION);
  char parts[32];
  std::snprintf(parts, sizeof(parts), "%lu.%lu.%lu",
                static_cast<unsigned long>(D3DX_VERSION_MAJOR_OF(D3DXGetVersion())),
                static_cast<unsigned long>(D3DX_VERSION_MINOR_OF(D3DXGetVersion())),
                static_cast<unsigned long>(D3DX_VERSION_PATCH_OF(D3DXGetVersion())));
  EXPECT_STREQ(parts, D3DU_PROJECT_VERSION);
  EXPECT_LT(D3DX_MAKE_VERSION(1, 255, 255), D3DX_MAKE_VERSION(2, 0, 0));
}

}  // namespace
