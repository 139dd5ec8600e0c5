// Gathering the device report on the simulated machine: a layer that cannot
// be started or built is reported with the code that stopped it, a build
// that fails only once is not mistaken for a failed layer, and the layer is
// always shut down again with every platform object released.
#include <gtest/gtest.h>

#include "base/testing/fault_allocator.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#include "tools/devinfo/device_report.h"

namespace {

constexpr HRESULT kPlatformFailure = static_cast<HRESULT>(0x80004005u);  // E_FAIL

class DeviceReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No Windows directory: the cache stays closed and every build measures.
    host::SetWindowsDirectory("");
    sim::UseDefaultMachine();
  }
  void TearDown() override {
    EXPECT_EQ(D3DXUninitialize(), RESULT_NOT_INITIALIZED) << "the gathering left the layer up";
    EXPECT_EQ(sim::LiveObjects(), 0u);
    sim::UseDefaultMachine();
  }
};

void ExpectEveryRequest(const devinfo::DeviceReport& report, HRESULT result) {
  ASSERT_EQ(report.requests.size(), 6u);
  for (size_t i = 0; i < report.requests.size(); ++i) {
    EXPECT_EQ(report.requests[i].request, devinfo::kRequestValues[i]);
    EXPECT_EQ(report.requests[i].result, result) << i;
  }
}

TEST_F(DeviceReportTest, FailedBuildIsReportedWithTheCodeThatStoppedIt) {
  struct Case {
    const char* what;
    const char* operation;
    HRESULT expected;
  };
  const Case cases[] = {
      // The layer's own code for a DirectDraw enumeration that failed...
      {"enumeration fails", "DirectDrawEnumerateExA", RESULT_DEVICE_LIST_FAILED},
      // ...and a platform code passed on unchanged from measuring the
      // software rasterizers.
      {"probe surface cannot be made", "CreateSurface", kPlatformFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::UseDefaultMachine();
    ASSERT_TRUE(sim::FailCall(c.operation, 1, kPlatformFailure, true));
    const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
    EXPECT_EQ(report.count, 0u);
    EXPECT_EQ(report.error, c.expected);
    EXPECT_TRUE(report.devices.empty());
    // Every request runs the build again and meets the same failure.
    ExpectEveryRequest(report, c.expected);
  }
}

TEST_F(DeviceReportTest, BuildThatFailsOnlyOnceIsReportedWhole) {
  ASSERT_TRUE(sim::FailCall("DirectDrawEnumerateExA", 1, kPlatformFailure));
  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  EXPECT_EQ(report.error, RESULT_OK);
  EXPECT_EQ(report.count, 5u);
  ASSERT_EQ(report.devices.size(), 5u);
  EXPECT_EQ(report.devices[4].description.hardwareLevel, LEVEL_HW_TRANSFORM_LIGHTING);
  EXPECT_EQ(report.requests[0].result, RESULT_OK);
  EXPECT_EQ(report.requests[0].handle, 4u);
  EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA"), 2u);
}

TEST_F(DeviceReportTest, BuiltLayerWithoutDevicesIsNoFailure) {
  // The only driver cannot be opened: the list is empty, the build works.
  ASSERT_TRUE(sim::FailCall("DirectDrawCreateEx", 1, kPlatformFailure));
  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  EXPECT_EQ(report.count, 0u);
  EXPECT_EQ(report.error, RESULT_OK);
  EXPECT_TRUE(report.devices.empty());
  ExpectEveryRequest(report, RESULT_BAD_HANDLE);
}

TEST_F(DeviceReportTest, LayerThatCannotStartIsReportedAndNotShutDown) {
  d3du_testing::ScopedAllocationFault noState(1);
  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  EXPECT_EQ(report.error, RESULT_STARTUP_FAILED);
  EXPECT_EQ(report.count, 0u);
  ExpectEveryRequest(report, RESULT_NOT_INITIALIZED);
  EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA"), 0u);
}

}  // namespace
