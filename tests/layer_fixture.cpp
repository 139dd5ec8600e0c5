/*
 * Puts each scenario test on a known simulated machine and checks afterwards that the layer is
 * down and its platform objects are gone. SetUp and TearDown both restore the default machine, so
 * one that a test loads through UseMachine does not carry over to the next. The free functions
 * turn GUIDs, monitor values, levels and device descriptions into forms a test can compare or
 * print.
 */
#include "tests/layer_fixture.h"

#include <cstdio>

#include "enum/d3du_globals.h"
#include "platform/sim/sim_control.h"

void LayerFixture::SetUp() {
  ASSERT_EQ(g_pD3duGlobals, nullptr) << "a previous test left the layer up";
  sim::UseDefaultMachine();
  sim::ResetCalls();
}

void LayerFixture::TearDown() {
  if (g_pD3duGlobals != nullptr) {
    EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
  }
  // Counted after the shutdown above, because a layer still up can hold platform objects of its
  // own.
  EXPECT_EQ(sim::LiveObjects(), 0u) << "platform objects outlived the layer";
  sim::UseDefaultMachine();
  sim::ResetCalls();
}

void LayerFixture::UseMachine(const std::string& name) {
  std::string error;
  ASSERT_TRUE(sim::LoadMachineFile(std::string(D3DU_TEST_MACHINES) + "/" + name + ".json", &error))
      << error;
  sim::ResetCalls();
}

GUID GuidFromText(const char* text) {
  unsigned int data1 = 0;
  unsigned int data2 = 0;
  unsigned int data3 = 0;
  unsigned int bytes[8] = {};
  // Eleven fields: three numbers, then eight bytes of two hex digits each. A text that ends after
  // its second group reads as 2, and the parts not reached stay zero.
  const int read = std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &data1, &data2, &data3,
                               &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5],
                               &bytes[6], &bytes[7]);
  EXPECT_EQ(read, 11) << text;
  GUID guid = {};
  guid.Data1 = data1;
  guid.Data2 = static_cast<WORD>(data2);
  guid.Data3 = static_cast<WORD>(data3);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(bytes[i]);
  return guid;
}

std::string GuidText(const GUID& guid) {
  // 32 hex digits, 4 dashes and 2 braces make 38 characters, 39 with the terminator.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

HMONITOR Monitor(uintptr_t value) { return reinterpret_cast<HMONITOR>(value); }

std::vector<DeviceDescription> AllDescriptions() {
  // With a count of 0 the loop checks nothing and the result is empty, so callers compare the size
  // themselves.
  std::vector<DeviceDescription> descriptions(D3DXQueryDeviceCount());
  for (DWORD handle = 0; handle < descriptions.size(); ++handle) {
    EXPECT_EQ(D3DXGetDeviceDescription(handle, &descriptions[handle]), RESULT_OK) << handle;
  }
  return descriptions;
}

const char* LevelName(DWORD level) {
  switch (level) {
    case LEVEL_HW_TRANSFORM_LIGHTING:
      return "LEVEL_HW_TRANSFORM_LIGHTING";
    case LEVEL_HW_RASTER:
      return "LEVEL_HW_RASTER";
    case LEVEL_SW_RGB:
      return "LEVEL_SW_RGB";
    case LEVEL_SW_REFERENCE:
      return "LEVEL_SW_REFERENCE";
    case LEVEL_NULL_DEVICE:
      return "LEVEL_NULL_DEVICE";
    case D3DX_DEFAULT:
      return "D3DX_DEFAULT";
    default:
      return "not a level";
  }
}
