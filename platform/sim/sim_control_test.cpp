// The control API and the object rules it watches over: call counts,
// planned failures, reference counts and live objects, callbacks that throw,
// machines replaced under live objects; and the DirectSound reports.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim_test_support.h"

namespace {

using sim_test::Owned;
using sim_test::SimTest;

// SetUp installs the default machine, and that also zeroes the call counts and drops planned
// failures, so a test can expect absolute counts. Owned locals are destroyed when the test body
// ends, before TearDown compares the live objects.
class SimControl : public SimTest {};

TEST_F(SimControl, CountsEveryCallWhetherItWorksOrNot) {
  void* object = nullptr;
  // The refused call is counted too: with the one inside CreateDirectDraw it makes the 2 expected
  // below.
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirect3D7, nullptr), DDERR_INVALIDPARAMS);
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  EXPECT_EQ(sim::CallCount("DirectDrawCreateEx"), 2u);
  EXPECT_EQ(sim::CallCount("SetCooperativeLevel"), 0u);
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  EXPECT_EQ(sim::CallCount("SetCooperativeLevel"), 1u);
  // An unknown name reads as 0 instead of failing, so a misspelt name would also satisfy a check
  // for 0.
  EXPECT_EQ(sim::CallCount("NoSuchOperation"), 0u);

  // GetCaps counts DirectDraw's operation, GetDeviceCaps the device's.
  DDCAPS caps{};
  caps.dwSize = sizeof caps;
  directDraw->GetCaps(nullptr, &caps);
  EXPECT_EQ(sim::CallCount("GetCaps"), 1u);
  EXPECT_EQ(sim::CallCount("GetDeviceCaps"), 0u);

  // Clears planned failures and callbacks along with the counts, but leaves live objects and the
  // machine alone.
  sim::ResetCalls();
  EXPECT_EQ(sim::CallCount("DirectDrawCreateEx"), 0u);
}

TEST_F(SimControl, FailCallFailsTheNthCallOnceOrForGood) {
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);  // counted before the plan
  // The 2 counts from now on, not from the first call ever. One call is already counted, so the
  // plan is stored for call 1 + 2 = 3; the loop makes calls 2, 3 and 4, and only the middle one
  // fails.
  ASSERT_TRUE(sim::FailCall("SetCooperativeLevel", 2, DDERR_INVALIDOBJECT));
  std::vector<HRESULT> once;
  for (int i = 0; i < 3; ++i)
    once.push_back(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
  EXPECT_EQ(once, (std::vector<HRESULT>{DD_OK, DDERR_INVALIDOBJECT, DD_OK}));

  // Four calls are counted by now, so this plan starts at call 5 and, being persistent, also
  // matches 6 and 7. The earlier plan stays in the list but matches call 3 alone.
  ASSERT_TRUE(sim::FailCall("SetCooperativeLevel", 1, E_FAIL, true));
  std::vector<HRESULT> forGood;
  for (int i = 0; i < 3; ++i) {
    forGood.push_back(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
  }
  EXPECT_EQ(forGood, (std::vector<HRESULT>{E_FAIL, E_FAIL, E_FAIL}));
  sim::ResetCalls();
  EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK) << "plans forgotten";

  // Three refusals, none of which stores a plan: an unknown operation, a call number of 0
  // (numbering starts at 1), and a result that is not a failure.
  EXPECT_FALSE(sim::FailCall("NoSuchOperation", 1, E_FAIL));
  EXPECT_FALSE(sim::FailCall("CreateSurface", 0, E_FAIL));
  EXPECT_FALSE(sim::FailCall("CreateSurface", 1, S_OK));
  ASSERT_TRUE(sim::FailCall("DirectDrawCreateEx", 1, E_FAIL, true));
  LoadText(sim::DefaultMachineText());
  EXPECT_TRUE(CreateDirectDraw()) << "loading a machine forgets plans";
}

TEST_F(SimControl, PlannedFailuresComeFirstAndReachEveryObject) {
  Load("adapters.json");
  // The measuring object's CreatePalette fails by the file; a plan wins.
  Owned<IDirectDraw7> software = CreateDirectDraw();
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  // Enter asks CountCall for a plan before it looks at the role's own failures. The plan matches
  // one call only, so the second CreatePalette falls through to the result the file names.
  ASSERT_TRUE(sim::FailCall("CreatePalette", 1, DDERR_GENERIC));
  EXPECT_EQ(software->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DDERR_GENERIC);
  EXPECT_EQ(software->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DDERR_OUTOFMEMORY);

  // Every kind of object: a device's operations fail as planned too.
  Owned<IDirect3D7> direct3D = Direct3DOf(software.get());
  Owned<IDirectDrawSurface7> surface =
      CreateSurface(software.get(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, nullptr);
  ASSERT_TRUE(sim::FailCall("CreateDevice", 1, DDERR_OUTOFMEMORY));
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(direct3D->CreateDevice(IID_IDirect3DRGBDevice, surface.get(), &device),
            DDERR_OUTOFMEMORY);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(direct3D->CreateDevice(IID_IDirect3DRGBDevice, surface.get(), &device), D3D_OK);
  // Takes over the device's reference, so it is released even if a later ASSERT leaves the test
  // early.
  Owned<IDirect3DDevice7> owned(device);
  ASSERT_TRUE(sim::FailCall("EnumTextureFormats", 1, E_FAIL));
  EXPECT_EQ(owned->EnumTextureFormats([](DDPIXELFORMAT*, void*) -> HRESULT { return 1; }, nullptr),
            E_FAIL);
}

TEST_F(SimControl, ReferenceCountsFollowThePlatformRules) {
  const uint64_t base = sim::LiveObjects();
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  EXPECT_EQ(sim::LiveObjects(), base + 1);
  // An object starts with one reference, so AddRef gives 2 and Release goes back to 1.
  EXPECT_EQ(directDraw->AddRef(), 2u);
  EXPECT_EQ(directDraw->Release(), 1u);

  void* same = nullptr;
  ASSERT_EQ(directDraw->QueryInterface(IID_IDirectDraw7, &same), DD_OK);
  EXPECT_EQ(same, directDraw.get());
  EXPECT_EQ(directDraw->Release(), 1u) << "QueryInterface added the reference just released";

  // Direct3D is one object per DirectDraw object, reached again and again.
  IDirect3D7* first = Direct3DOf(directDraw.get()).release();
  // unique_ptr's release() gives up the pointer without calling Release, so `first` and `second`
  // carry one reference each, and the test must release both by hand.
  IDirect3D7* second = Direct3DOf(directDraw.get()).release();
  EXPECT_EQ(first, second);
  EXPECT_EQ(sim::LiveObjects(), base + 2);
  void* back = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, &back), D3D_OK);
  EXPECT_EQ(back, directDraw.get());
  // QueryInterface added a reference to the DirectDraw object; without this Release it would
  // outlive the test's last holder and the final count would be one too high.
  static_cast<IDirectDraw7*>(back)->Release();
  EXPECT_EQ(first->Release(), 1u);

  // The DirectDraw object released before what was made from it: everything
  // stays usable until its last holder lets go.
  Owned<IDirectDrawSurface7> surface =
      CreateSurface(directDraw.get(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, nullptr);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(second->CreateDevice(IID_IDirect3DRGBDevice, surface.get(), &device), D3D_OK);
  // The four are the DirectDraw object, Direct3D, the surface and the device.
  EXPECT_EQ(sim::LiveObjects(), base + 4);
  // Neither reset destroys anything: the surface and Direct3D each hold the DirectDraw object, and
  // the device holds the surface.
  directDraw.reset();
  surface.reset();
  EXPECT_EQ(second->Release(), 1u) << "the device holds Direct3D";
  EXPECT_EQ(sim::LiveObjects(), base + 4) << "the device holds the rest";
  D3DDEVICEDESC7 caps{};
  EXPECT_EQ(device->GetCaps(&caps), D3D_OK);
  // The last reference sets off the whole chain: the device lets go of its surface and Direct3D,
  // and these let go of the DirectDraw object, so four objects go at once.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(sim::LiveObjects(), base);
}

// InvokeCallback wraps what a callback throws in CallbackException, so that Guarded can tell it
// from an exception of our own and rethrow the original; otherwise its catch-all would turn it
// into E_FAIL.
TEST_F(SimControl, ExceptionsOfCallbacksReachTheCallerAndLeaveNoTrace) {
  Load("adapters.json");
  // Thrown from inside a driver report: afterwards no report is in progress,
  // so an object made without a GUID is the measuring one again.
  EXPECT_THROW(
      DirectDrawEnumerateExA([](GUID*, LPSTR, LPSTR, LPVOID,
                                HMONITOR) -> BOOL { throw std::runtime_error("from the caller"); },
                             nullptr, 7),
      std::runtime_error);
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK)
      << "the primary driver's SetCooperativeLevel failure does not apply";

  EXPECT_THROW(directDraw->EnumDisplayModes(
                   DDEDM_REFRESHRATES, nullptr, nullptr,
                   [](LPDDSURFACEDESC2, LPVOID) -> HRESULT { throw std::logic_error("mode"); }),
               std::logic_error);
  // A full second enumeration on the same object shows that the throw did not spoil it. The
  // callback is a plain function pointer and cannot capture, so the counter travels through the
  // context.
  int modes = 0;
  EXPECT_EQ(directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &modes,
                                         [](LPDDSURFACEDESC2, LPVOID context) -> HRESULT {
                                           ++*static_cast<int*>(context);
                                           return DDENUMRET_OK;
                                         }),
            DD_OK);
  EXPECT_EQ(modes, 6);
}

TEST_F(SimControl, ObjectsKeepTheMachineTheyWereMadeOn) {
  Load("adapters.json");
  Owned<IDirectDraw7> old = CreateDirectDraw();
  // Replaces only the shared state's pointer. The role of `old` shares ownership of its machine,
  // which keeps the driver entry it points to valid.
  sim::UseDefaultMachine();
  DDDEVICEIDENTIFIER2 id{};
  ASSERT_EQ(old->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_EQ(id.guidDeviceIdentifier.Data1, 0x11111111u);
  Owned<IDirectDraw7> fresh = CreateDirectDraw();
  ASSERT_EQ(fresh->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_NE(id.guidDeviceIdentifier.Data1, 0x11111111u);
}

// Holds copies of the texts, so a report can be checked after the enumeration has returned.
struct SoundReport {
  bool hasGuid;
  std::string description;
  std::string module;
};

using SoundReports = sim_test::Recorder<SoundReport>;

// Both texts must be non-null, since each becomes a std::string. The return value is Record's:
// true asks for the next device, false stops.
BOOL CALLBACK RecordSound(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context) {
  return static_cast<SoundReports*>(context)->Record({guid != nullptr, description, module});
}

class SimDirectSound : public SimTest {};

TEST_F(SimDirectSound, ReportsDevicesInOrderUntilTheCallbackStops) {
  SoundReports builtIn;
  EXPECT_EQ(DirectSoundEnumerateA(RecordSound, &builtIn), DS_OK);
  ASSERT_EQ(builtIn.seen.size(), 2u);
  EXPECT_FALSE(builtIn.seen[0].hasGuid);
  EXPECT_EQ(builtIn.seen[0].description, "Primary Sound Driver");
  EXPECT_TRUE(builtIn.seen[1].hasGuid);

  Load("adapters.json");
  SoundReports all;
  // A failure result does not mean an empty enumeration: the three devices are still reported. The
  // cast is needed because the literal is unsigned and HRESULT is signed.
  EXPECT_EQ(DirectSoundEnumerateA(RecordSound, &all), static_cast<HRESULT>(0x88780078u));
  ASSERT_EQ(all.seen.size(), 3u);
  // Beta before Alpha shows that the devices are not sorted by name.
  EXPECT_EQ(all.seen[1].description, "Beta");
  EXPECT_EQ(all.seen[1].module, "beta.drv");
  EXPECT_EQ(all.seen[2].description, "Alpha");
  SoundReports two;
  // Record answers 1 < 2, go on, then 2 < 2, stop, so the third device never arrives.
  two.stopAfter = 2;
  DirectSoundEnumerateA(RecordSound, &two);
  EXPECT_EQ(two.seen.size(), 2u);
}

}  // namespace
