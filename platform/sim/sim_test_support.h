// What the tests of the simulated machine share: a fixture that starts every
// test on the default machine and fails it if it leaves an object alive, and
// an owning pointer that releases a platform interface however a test ends.
#ifndef PLATFORM_SIM_SIM_TEST_SUPPORT_H_
#define PLATFORM_SIM_SIM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_control.h"

namespace sim_test {

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// What an enumeration reported, for callbacks to fill; the callback asks to
// stop once `stopAfter` reports have arrived.
template <class Report>
struct Recorder {
  std::vector<Report> seen;
  size_t stopAfter = SIZE_MAX;

  bool Record(Report report) {
    seen.push_back(std::move(report));
    return seen.size() < stopAfter;
  }
};

inline std::string TestData(const std::string& name) {
  return std::string(D3DU_SIM_TESTDATA) + "/" + name;
}

class SimTest : public ::testing::Test {
 protected:
  // Counted from where the test starts, so one test's leak is its own fault
  // and no other's.
  void SetUp() override {
    sim::UseDefaultMachine();
    liveAtStart_ = sim::LiveObjects();
  }
  void TearDown() override { EXPECT_EQ(sim::LiveObjects(), liveAtStart_) << "objects left alive"; }

 public:
  static void Load(const std::string& testDataName) {
    std::string error;
    ASSERT_TRUE(sim::LoadMachineFile(TestData(testDataName), &error)) << error;
  }
  static void LoadText(const std::string& text) {
    std::string error;
    ASSERT_TRUE(sim::LoadMachineText(text, "inline", &error)) << error;
  }

  // A DirectDraw object made outside any enumeration.
  static Owned<IDirectDraw7> CreateDirectDraw(GUID* driverGuid = nullptr) {
    void* object = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(driverGuid, &object, IID_IDirectDraw7, nullptr), DD_OK);
    return Owned<IDirectDraw7>(static_cast<IDirectDraw7*>(object));
  }
  static Owned<IDirect3D7> Direct3DOf(IDirectDraw7* directDraw) {
    void* object = nullptr;
    EXPECT_EQ(directDraw->QueryInterface(IID_IDirect3D7, &object), DD_OK);
    return Owned<IDirect3D7>(static_cast<IDirect3D7*>(object));
  }
  // A 64x64 surface; `pixelFormat` null leaves the format to the platform.
  static Owned<IDirectDrawSurface7> CreateSurface(IDirectDraw7* directDraw, DWORD caps,
                                                  const DDPIXELFORMAT* pixelFormat) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 64;
    desc.dwHeight = 64;
    desc.ddsCaps.dwCaps = caps;
    if (pixelFormat != nullptr) {
      desc.dwFlags |= DDSD_PIXELFORMAT;
      desc.ddpfPixelFormat = *pixelFormat;
    }
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return Owned<IDirectDrawSurface7>(surface);
  }

 private:
  uint64_t liveAtStart_ = 0;
};

}  // namespace sim_test

#endif  // PLATFORM_SIM_SIM_TEST_SUPPORT_H_
