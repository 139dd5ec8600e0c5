// The six functions that list devices and modes (D3DXInitialize to
// D3DXGetVideoMode): the order of their checks, what a failure
// leaves in the caller's record, and the life of the layer's state from
// D3DXInitialize to D3DXUninitialize.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "enum/context_list.h"
#include "enum/d3du_globals.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

using PublicFunctionsTest = LayerFixture;

// Drives the public device and mode calls on simulated machines and checks them from three sides:
// the returned value, the simulator's call counts and the fields behind g_pD3duGlobals. A test
// picks a machine, initialises the layer and then queries; the first query runs the build, so an
// injected failure has to be in place before it. The global pointer shows whether a layer exists
// and is null again after D3DXUninitialize. Loops that run several cases end the layer in each
// pass, so that the next case starts without one.
enum class State { kUninitialized, kBuildFails, kBuilt };

// Names the state in the failure trace. kBuilt is served by the default branch, so a new State
// value would be reported as "built" until it gets its own case.
const char* StateName(State state) {
  switch (state) {
    case State::kUninitialized:
      return "not initialised";
    case State::kBuildFails:
      return "initialised, build fails";
    default:
      return "built";
  }
}

// A call with several faults reports the first in the order: null record,
// not initialised, failed build, bad handle, (empty list: success) bad index.
TEST_F(PublicFunctionsTest, ChecksRunInTheirFixedOrder) {
  // The lambdas below read this without a capture, which the language allows because it is a const
  // integer with a constant initialiser. Dropping the const would stop them compiling.
  const DWORD kOutOfRange = 0xFFFFFFF9u;
  struct Case {
    const char* call;
    State state;
    // Takes both records so that one signature fits both functions. The rows for a null record
    // ignore the arguments and pass nullptr themselves.
    std::function<HRESULT(DeviceDescription*, VideoMode*)> run;
    HRESULT expected;
  };
  // one_adapter: one device (handle 0) with 2 modes and 3 pairs.
  const Case cases[] = {
      {"description, null record", State::kUninitialized,
       [](DeviceDescription*, VideoMode*) { return D3DXGetDeviceDescription(0, nullptr); },
       RESULT_NULL_POINTER},
      {"description", State::kUninitialized,
       [](DeviceDescription* d, VideoMode*) { return D3DXGetDeviceDescription(0, d); },
       RESULT_NOT_INITIALIZED},
      {"mode, null record", State::kUninitialized,
       [](DeviceDescription*, VideoMode*) { return D3DXGetVideoMode(kOutOfRange, 0, 99, nullptr); },
       RESULT_NULL_POINTER},
      {"mode", State::kUninitialized,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(kOutOfRange, 0, 99, m); },
       RESULT_NOT_INITIALIZED},
      {"description, null record", State::kBuildFails,
       [](DeviceDescription*, VideoMode*) { return D3DXGetDeviceDescription(0, nullptr); },
       RESULT_NULL_POINTER},
      {"description, bad handle", State::kBuildFails,
       [](DeviceDescription* d, VideoMode*) { return D3DXGetDeviceDescription(kOutOfRange, d); },
       RESULT_DEVICE_LIST_FAILED},
      {"mode, bad handle", State::kBuildFails,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(kOutOfRange, 0, 99, m); },
       RESULT_DEVICE_LIST_FAILED},
      {"description, handle out of range", State::kBuilt,
       [](DeviceDescription* d, VideoMode*) { return D3DXGetDeviceDescription(kOutOfRange, d); },
       RESULT_BAD_HANDLE},
      {"description, handle equal to the count", State::kBuilt,
       [](DeviceDescription* d, VideoMode*) { return D3DXGetDeviceDescription(1, d); },
       RESULT_BAD_HANDLE},
      {"mode, bad handle and bad index", State::kBuilt,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(kOutOfRange, 0, 99, m); },
       RESULT_BAD_HANDLE},
      {"mode, index equal to the plain count", State::kBuilt,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(0, 0, 2, m); },
       RESULT_BAD_INDEX},
      {"mode, index equal to the pair count", State::kBuilt,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(0, 1, 3, m); },
       RESULT_BAD_INDEX},
      {"mode, a request with no device", State::kBuilt,
       [](DeviceDescription*, VideoMode* m) { return D3DXGetVideoMode(LEVEL_SW_RGB, 0, 0, m); },
       RESULT_BAD_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(StateName(c.state)) + ": " + c.call);
    UseMachine("one_adapter");
    if (c.state != State::kUninitialized) {
      ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    }
    // Set after D3DXInitialize, which enumerates nothing, and before c.run, whose query is then
    // the first to attempt a build.
    if (c.state == State::kBuildFails) {
      ASSERT_TRUE(sim::FailCall("DirectDrawEnumerateExA", 1, E_FAIL, true));
    }
    // This query forces the build now, so the call under test meets a finished list. The count of
    // 1 also makes handle 1 the first invalid handle.
    if (c.state == State::kBuilt) {
      ASSERT_EQ(D3DXQueryDeviceCount(), 1u);
    }
    // Read after the preparation, because a kBuilt case has already enumerated by now. The check
    // below therefore looks for no change rather than for zero.
    const uint64_t enumerations = sim::CallCount("DirectDrawEnumerateExA");

    DeviceDescription description;
    VideoMode mode;
    // A non-zero fill makes even a write of zeros visible, so a function that cleared the record
    // before failing would be caught.
    std::memset(&description, 0x5A, sizeof(description));
    std::memset(&mode, 0x5A, sizeof(mode));
    const DeviceDescription descriptionBefore = description;
    const VideoMode modeBefore = mode;
    EXPECT_EQ(c.run(&description, &mode), c.expected);
    // Each row expects a failure, so both records must keep their bytes, including the one that
    // the called function has no use for.
    EXPECT_EQ(std::memcmp(&description, &descriptionBefore, sizeof(description)), 0);
    EXPECT_EQ(std::memcmp(&mode, &modeBefore, sizeof(mode)), 0);
    // A null record or a missing layer is found before any build is tried.
    if (c.expected == RESULT_NULL_POINTER || c.expected == RESULT_NOT_INITIALIZED) {
      EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA"), enumerations);
    }
    // Cases that never initialised have nothing to end, and D3DXUninitialize would answer
    // RESULT_NOT_INITIALIZED for them.
    if (g_pD3duGlobals != nullptr) {
      EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
    }
  }
}

// These functions return a bare count, so a missing layer, a bad handle and a level without a
// device all look like 0. The reason is available only from the functions that return an HRESULT.
TEST_F(PublicFunctionsTest, CountFunctionsGiveZeroOnEveryFailure) {
  UseMachine("one_adapter");
  EXPECT_EQ(D3DXQueryDeviceCount(), 0u);
  EXPECT_EQ(D3DXQueryVideoModeCount(0, 0), 0u);
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  ASSERT_EQ(D3DXQueryDeviceCount(), 1u);
  // The second argument selects the list: 0 counts the 2 plain modes of this device, while 1 would
  // count its 3 pairs.
  EXPECT_EQ(D3DXQueryVideoModeCount(0, 0), 2u);
  EXPECT_EQ(D3DXQueryVideoModeCount(1, 0), 0u) << "handle equal to the count";
  EXPECT_EQ(D3DXQueryVideoModeCount(0xFFFFFFF9u, 1), 0u);
  EXPECT_EQ(D3DXQueryVideoModeCount(LEVEL_NULL_DEVICE, 1), 0u);
}

// Initialisations are not counted. A second D3DXInitialize succeeds and keeps the existing object,
// and one D3DXUninitialize removes it however many calls came before.
TEST_F(PublicFunctionsTest, OneUninitializeEndsAnyNumberOfInitializations) {
  EXPECT_EQ(D3DXUninitialize(), RESULT_NOT_INITIALIZED);
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  CD3duGlobals* first = g_pD3duGlobals;
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(g_pD3duGlobals, first);
  EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
  EXPECT_EQ(g_pD3duGlobals, nullptr);
  EXPECT_EQ(D3DXUninitialize(), RESULT_NOT_INITIALIZED);
}

TEST_F(PublicFunctionsTest, InitializeEnumeratesNothingAndTheFirstQueryEnumeratesOnce) {
  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(g_pD3duGlobals->built, 0u);
  EXPECT_EQ(g_pD3duGlobals->cache, nullptr);
  EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA") + sim::CallCount("DirectDrawCreateEx"), 0u);

  EXPECT_EQ(D3DXQueryDeviceCount(), 1u);
  EXPECT_EQ(D3DXQueryDeviceCount(), 1u);
  EXPECT_EQ(D3DXQueryVideoModeCount(0, 1), 3u);
  // Three queries, two for devices and one for modes, share the single enumeration made by the
  // first of them.
  EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA"), 1u);
  EXPECT_EQ(g_pD3duGlobals->built, 1u);
  EXPECT_NE(g_pD3duGlobals->cache, nullptr);
  EXPECT_NE(g_pD3duGlobals->contexts, nullptr);
  // The build creates the context list, but counting devices and modes puts nothing in it.
  EXPECT_EQ(g_pD3duGlobals->contexts->count, 0u);
}

// Ending a layer that was never queried must not start a build merely to tear it down.
TEST_F(PublicFunctionsTest, UninitializeWithoutAQueryTouchesNothing) {
  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
  EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA") + sim::CallCount("DirectDrawCreateEx"), 0u);
}

TEST_F(PublicFunctionsTest, ANewInitializationSeesTheMachineAsItIsNow) {
  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXQueryDeviceCount(), 1u);
  // Changing the machine under a live layer has no effect on its list: the count stays 1 until the
  // layer is ended and initialised again, and only then becomes 10.
  UseMachine("handles");
  EXPECT_EQ(D3DXQueryDeviceCount(), 1u) << "enumerated once per initialisation";
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXQueryDeviceCount(), 10u);
}

// A failed build leaves the layer initialised but not built; the next query
// starts over after destroying what the failed attempt left, so nothing
// leaks and nothing is owned twice (the sanitizer build and the fixture's
// object count check that).
TEST_F(PublicFunctionsTest, FailedBuildIsTriedAgainFromTheStart) {
  struct Case {
    const char* what;
    const char* operation;
    uint64_t nth;
    HRESULT result;
  };
  // The two rows stop the build at different points. The first failure reaches the caller as the
  // layer's own code, the second as the platform's E_FAIL unchanged.
  const Case cases[] = {
      {"device list fails", "EnumDevices", 1, RESULT_DEVICE_LIST_FAILED},
      {"software rasterizer information fails", "CreateSurface", 1, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseMachine("formats");
    // Only the nth call fails, which is why the second query below can succeed on the same
    // machine.
    ASSERT_TRUE(sim::FailCall(c.operation, c.nth, E_FAIL));
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    DeviceDescription device;
    // As the first query after initialisation, this one runs the failing build and hands its
    // result to the caller.
    EXPECT_EQ(D3DXGetDeviceDescription(D3DX_DEFAULT, &device), c.result);
    EXPECT_EQ(g_pD3duGlobals->built, 0u);
    EXPECT_EQ(g_pD3duGlobals->d3duDevices, nullptr);

    EXPECT_EQ(D3DXQueryDeviceCount(), 3u);
    EXPECT_EQ(g_pD3duGlobals->built, 1u);
    // One enumeration belongs to the failed attempt and one to the retry, so the retry does not
    // resume from the first list.
    EXPECT_EQ(sim::CallCount("DirectDrawEnumerateExA"), 2u);
    EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
    EXPECT_EQ(sim::LiveObjects(), 0u);
  }
}

}  // namespace
