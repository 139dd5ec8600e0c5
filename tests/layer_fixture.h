// What the scenario tests share: a machine of tests/machines in place, the
// layer's devices read through its public functions, and a check that every
// test leaves neither layer state nor a platform object behind.
#ifndef TESTS_LAYER_FIXTURE_H_
#define TESTS_LAYER_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enum/d3dx.h"

class LayerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Shuts the layer down when a test left it up, then expects every
  // simulated object released and puts the default machine back.
  void TearDown() override;

  // Puts tests/machines/<name>.json in place; the test stops when it cannot.
  void UseMachine(const std::string& name);
};

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} to a GUID in the platform's layout.
GUID GuidFromText(const char* text);
std::string GuidText(const GUID& guid);
HMONITOR Monitor(uintptr_t value);

// The description of every handle 0 .. count-1, in handle order; each
// must be readable.
std::vector<DeviceDescription> AllDescriptions();

// A readable name for a hardware level, for messages.
const char* LevelName(DWORD level);

#endif  // TESTS_LAYER_FIXTURE_H_
