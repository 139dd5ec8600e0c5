// DirectDraw on the simulated machine: driver reports, display modes, which
// machine entry an object plays, emulation capabilities, surfaces and
// palettes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/sim/sim_test_support.h"

namespace {

using sim_test::Owned;
using sim_test::SimTest;

// Sets up machines from adapters.json or inline JSON and checks what DirectDraw's entry points and
// objects answer for them. Enumeration callbacks write into recorders that arrive through the
// context pointer, and stopAfter makes a recorder end the enumeration early. Examine reduces an
// object to a Played value, so that objects made with a GUID, without one, inside a driver report
// or outside it can be compared by the same questions. A test that loads a machine does so before
// creating objects, and the GUIDs below have to agree with the ones in the JSON.
const GUID kMonitor1Driver = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// Written {AAAAAAAA-0000-0000-0000-000000000002} in JSON: the last two groups of the text fill the
// final eight bytes in order.
const GUID kAcceleratorDriver = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
// The primary driver and the monitor 1 driver both carry this identifier, so it cannot tell them
// apart. The width of the first mode does that.
const GUID kPrimaryIdentifier = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The name must be one the format table knows, because the lookup's result is dereferenced
// directly.
const DDPIXELFORMAT& Format(const char* name) { return FindKnownPixelFormat(name)->format; }

// Holds copies rather than the callback's pointers, since the reports are examined after the
// enumeration has returned.
struct DriverReport {
  // Keeps a null GUID pointer distinct from a GUID that is all zeros, as guid is zero in both
  // cases.
  bool hasGuid;
  GUID guid;
  std::string description;
  std::string name;
  HMONITOR monitor;
};

using Reports = sim_test::Recorder<DriverReport>;

BOOL WINAPI RecordDriver(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                         HMONITOR monitor) {
  // The recorder's answer becomes the callback's result, so FALSE ends the enumeration once
  // stopAfter is reached. Both texts must be non-null, because they are turned into std::string.
  return static_cast<Reports*>(context)->Record(
      {guid != nullptr, guid ? *guid : GUID{}, description, name, monitor});
}

class SimDirectDraw : public SimTest {};

TEST_F(SimDirectDraw, ReportsEveryDriverInOrderUntilTheCallbackStops) {
  Load("adapters.json");
  Reports all;
  EXPECT_EQ(DirectDrawEnumerateExA(RecordDriver, &all, 7), DD_OK);
  // Asserted rather than expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(all.seen.size(), 3u);
  EXPECT_FALSE(all.seen[0].hasGuid);
  EXPECT_EQ(all.seen[0].description, "Primary Display Driver");
  EXPECT_EQ(all.seen[0].name, "display");
  EXPECT_EQ(all.seen[0].monitor, nullptr);
  EXPECT_TRUE(all.seen[1].hasGuid);
  EXPECT_TRUE(IsEqualGUID(all.seen[1].guid, kMonitor1Driver));
  EXPECT_EQ(all.seen[1].name, "\\\\.\\DISPLAY1");
  EXPECT_EQ(all.seen[1].monitor, reinterpret_cast<HMONITOR>(1));
  EXPECT_TRUE(IsEqualGUID(all.seen[2].guid, kAcceleratorDriver));
  // A GUID but no monitor: this combination is what marks an adapter as stacked when its host
  // identifier is asked for.
  EXPECT_EQ(all.seen[2].monitor, nullptr);

  Reports first;
  first.stopAfter = 1;
  // Stopping early is not an error, so the result is still DD_OK.
  EXPECT_EQ(DirectDrawEnumerateExA(RecordDriver, &first, 7), DD_OK);
  EXPECT_EQ(first.seen.size(), 1u);

  // The machine's result comes after the reports, which still arrive.
  LoadText(R"({"directDraw": {"enumerateResult": "0x80004005", "drivers": [{}, {}]}})");
  // Both empty driver entries must be recorded although the call as a whole ends in the configured
  // 0x80004005, which is E_FAIL.
  Reports failing;
  EXPECT_EQ(DirectDrawEnumerateExA(RecordDriver, &failing, 7), E_FAIL);
  EXPECT_EQ(failing.seen.size(), 2u);
  // The failing machine is still loaded, so this also shows that a missing callback is reported
  // ahead of the machine's own result.
  EXPECT_EQ(DirectDrawEnumerateExA(nullptr, nullptr, 7), DDERR_INVALIDPARAMS);
}

struct ModeReport {
  DWORD width, height, bpp, rate;
  // Lets whole vectors of reports be compared in one expectation, order included.
  bool operator==(const ModeReport& o) const {
    return width == o.width && height == o.height && bpp == o.bpp && rate == o.rate;
  }
};

using Modes = sim_test::Recorder<ModeReport>;

HRESULT WINAPI RecordMode(LPDDSURFACEDESC2 desc, LPVOID context) {
  const bool more = static_cast<Modes*>(context)->Record(
      {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount, desc->dwRefreshRate});
  // Translates the recorder's yes or no into the codes that mode enumeration expects.
  return more ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

TEST_F(SimDirectDraw, ReportsOneModePerRefreshRateInListedOrder) {
  Load("adapters.json");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Modes withRates;
  ASSERT_EQ(directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &withRates, RecordMode),
            DD_OK);
  // The 800x600 rates stay in listed order, 85, 60, 72, and are not sorted. The 320x200 mode lists
  // no rate and is still reported once, with 0.
  const std::vector<ModeReport> expected = {{640, 480, 16, 60}, {640, 480, 16, 75},
                                            {320, 200, 8, 0},   {800, 600, 32, 85},
                                            {800, 600, 32, 60}, {800, 600, 32, 72}};
  EXPECT_EQ(withRates.seen, expected);

  Modes plain;
  ASSERT_EQ(directDraw->EnumDisplayModes(0, nullptr, &plain, RecordMode), DD_OK);
  // The same machine without the rates flag: six reports shrink to three, each at rate 0.
  const std::vector<ModeReport> once = {{640, 480, 16, 0}, {320, 200, 8, 0}, {800, 600, 32, 0}};
  EXPECT_EQ(plain.seen, once);

  Modes stopped;
  // The second report is still inside the first mode's rates, so stopping there has to end the
  // loop over modes as well as the loop over rates.
  stopped.stopAfter = 2;
  ASSERT_EQ(directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &stopped, RecordMode), DD_OK);
  EXPECT_EQ(stopped.seen.size(), 2u);

  // A template picks by the members its flags name.
  DDSURFACEDESC2 wanted{};
  wanted.dwSize = sizeof wanted;
  // Height and depth stay zero in the template but are not named, so they must not count. Width
  // 800 leaves the rates 85, 60 and 72, and rate 60 leaves one; 640x480 at 60 drops out by its
  // width.
  wanted.dwFlags = DDSD_WIDTH | DDSD_REFRESHRATE;
  wanted.dwWidth = 800;
  wanted.dwRefreshRate = 60;
  Modes picked;
  ASSERT_EQ(directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, &wanted, &picked, RecordMode), DD_OK);
  EXPECT_EQ(picked.seen, (std::vector<ModeReport>{{800, 600, 32, 60}}));
}

TEST_F(SimDirectDraw, ModeDescriptionsCarryTheDisplayFormat) {
  LoadText(R"({"directDraw": {"drivers": [{"modes": [
      {"width": 320, "height": 200, "bpp": 8}, {"width": 640, "height": 480, "bpp": 16}]}]}})");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  std::vector<DDSURFACEDESC2> descs;
  // The lambda captures nothing, which lets it convert to a plain callback pointer; the vector
  // travels through the context argument instead. Neither mode lists rates, so each yields one
  // description.
  directDraw->EnumDisplayModes(
      DDEDM_REFRESHRATES, nullptr, &descs, [](LPDDSURFACEDESC2 desc, LPVOID context) -> HRESULT {
        static_cast<std::vector<DDSURFACEDESC2>*>(context)->push_back(*desc);
        return DDENUMRET_OK;
      });
  ASSERT_EQ(descs.size(), 2u);
  EXPECT_EQ(descs[0].dwSize, sizeof(DDSURFACEDESC2));
  // Masked to the members of interest, since the reports also set DDSD_PITCH.
  EXPECT_EQ(descs[0].dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_REFRESHRATE),
            DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_REFRESHRATE);
  EXPECT_EQ(std::memcmp(&descs[0].ddpfPixelFormat, &Format("FORMAT_P8"), sizeof(DDPIXELFORMAT)), 0);
  EXPECT_EQ(std::memcmp(&descs[1].ddpfPixelFormat, &Format("FORMAT_R5G6B5"), sizeof(DDPIXELFORMAT)),
            0);
  // 640 pixels of 16 bits are 10240 bits, or 1280 bytes a row.
  EXPECT_EQ(descs[1].lPitch, 1280);
}

// What a DirectDraw object made in a given way answers: its identifier, its
// first mode's width, and whether it applies the failures of the primary
// driver (SetCooperativeLevel) or of the software side (CreatePalette).
struct Played {
  HRESULT create = DD_OK;
  GUID identifier{};
  // Stays 0 if the object reports no modes.
  DWORD firstModeWidth = 0;
  HRESULT cooperativeLevel = DD_OK;
  HRESULT palette = DD_OK;
};

Played Examine(IDirectDraw7* directDraw) {
  Played played;
  DDDEVICEIDENTIFIER2 id{};
  // An expectation rather than an assertion, because googletest's fatal assertions need a function
  // that returns void.
  EXPECT_EQ(directDraw->GetDeviceIdentifier(&id, 0), DD_OK);
  played.identifier = id.guidDeviceIdentifier;
  Modes modes;
  modes.stopAfter = 1;
  directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &modes, RecordMode);
  if (!modes.seen.empty()) played.firstModeWidth = modes.seen[0].width;
  // The normal level needs no window and the palette arguments below are valid, so a failure of
  // either call comes from the driver or software side the object plays.
  played.cooperativeLevel = directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  played.palette = directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr);
  // A failed creation leaves the pointer null, so there is nothing to release then.
  if (palette != nullptr) palette->Release();
  return played;
}

// If creation fails, only the create member means anything: the others keep their defaults, and
// those include DD_OK for calls that were never made.
Played CreateAndExamine(GUID* driverGuid) {
  Played played;
  void* object = nullptr;
  played.create = DirectDrawCreateEx(driverGuid, &object, IID_IDirectDraw7, nullptr);
  if (object != nullptr) {
    // Examine returns a fresh Played whose create is DD_OK, so the real result is saved across the
    // assignment and put back.
    const HRESULT create = played.create;
    played = Examine(static_cast<IDirectDraw7*>(object));
    played.create = create;
    static_cast<IDirectDraw7*>(object)->Release();
  }
  return played;
}

// noGuid ends up shorter than reported, because the primary driver's report carries no GUID and
// adds nothing to it.
struct Inside {
  std::vector<Played> reported;  // made with the report's GUID
  std::vector<Played> noGuid;    // made without a GUID inside a report that has one
};

// Creates DirectDraw objects from inside each report, as the system does.
BOOL WINAPI CreateInsideReport(GUID* guid, LPSTR, LPSTR, LPVOID context, HMONITOR) {
  Inside& inside = *static_cast<Inside*>(context);
  inside.reported.push_back(CreateAndExamine(guid));
  // In the primary's report the GUID is already null, so the creation above has covered that case.
  if (guid != nullptr) inside.noGuid.push_back(CreateAndExamine(nullptr));
  return TRUE;
}

TEST_F(SimDirectDraw, ObjectsPlayTheDriverTheyWereMadeFor) {
  Load("adapters.json");
  Inside all;
  ASSERT_EQ(DirectDrawEnumerateExA(CreateInsideReport, &all, 7), DD_OK);
  const std::vector<Played>& inside = all.reported;
  ASSERT_EQ(inside.size(), 3u);
  // The primary driver's own object applies the primary's failures.
  EXPECT_EQ(inside[0].create, DD_OK);
  EXPECT_TRUE(IsEqualGUID(inside[0].identifier, kPrimaryIdentifier));
  EXPECT_EQ(inside[0].firstModeWidth, 640u);
  // The two failures tell the roles apart: the primary's own object fails SetCooperativeLevel and
  // creates palettes, while the measuring object does the reverse.
  EXPECT_EQ(inside[0].cooperativeLevel, DDERR_INVALIDOBJECT);
  EXPECT_EQ(inside[0].palette, DD_OK);
  EXPECT_EQ(inside[1].firstModeWidth, 1024u);
  EXPECT_EQ(inside[1].cooperativeLevel, DD_OK);
  // Nothing else is checked for this entry, since no object existed to examine.
  EXPECT_EQ(inside[2].create, E_OUTOFMEMORY) << "the accelerator's creation fails by the file";

  // Asked for without a GUID inside another driver's report, it is the
  // measuring object: the software side's failures.
  ASSERT_EQ(all.noGuid.size(), 2u);
  // Created inside the report of monitor 1, whose first mode is 1024 wide; 640 shows that the
  // primary's modes are used instead.
  EXPECT_EQ(all.noGuid[0].firstModeWidth, 640u);
  EXPECT_EQ(all.noGuid[0].palette, DDERR_OUTOFMEMORY);

  // Outside an enumeration a GUID picks its driver...
  GUID monitor1 = kMonitor1Driver;
  const Played byGuid = CreateAndExamine(&monitor1);
  EXPECT_EQ(byGuid.firstModeWidth, 1024u);
  EXPECT_EQ(byGuid.palette, DD_OK);
  // ...and no GUID gives the measuring object: the primary's identifier and
  // modes, the software side's failures.
  const Played software = CreateAndExamine(nullptr);
  EXPECT_EQ(software.create, DD_OK);
  EXPECT_TRUE(IsEqualGUID(software.identifier, kPrimaryIdentifier));
  EXPECT_EQ(software.firstModeWidth, 640u);
  EXPECT_EQ(software.cooperativeLevel, DD_OK);
  EXPECT_EQ(software.palette, DDERR_OUTOFMEMORY);

  GUID unknown = {0x12345678, 0, 0, {}};
  // An unknown GUID is an error and does not fall back to the primary driver.
  EXPECT_EQ(CreateAndExamine(&unknown).create, DDERR_NODIRECTDRAWHW);
}

TEST_F(SimDirectDraw, DriverFailuresNameTheOperationsOfThatDriver) {
  // The only driver here has a GUID and names failures for three operations, so the object is
  // created by that GUID and the remaining operations must succeed.
  LoadText(R"({"directDraw": {"drivers": [
      {"guid": "{AAAAAAAA-0000-0000-0000-000000000002}",
       "failures": {"EnumDisplayModes": "0x80004005", "GetDeviceIdentifier": "0x88760082",
                    "QueryInterface": "0x80004002"}}]}})");
  GUID accelerator = kAcceleratorDriver;
  Owned<IDirectDraw7> directDraw = CreateDirectDraw(&accelerator);
  Modes modes;
  EXPECT_EQ(directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &modes, RecordMode), E_FAIL);
  // The failure strikes before any mode is reported, not after the list as with the driver
  // enumeration's result.
  EXPECT_TRUE(modes.seen.empty());
  DDDEVICEIDENTIFIER2 id{};
  EXPECT_EQ(directDraw->GetDeviceIdentifier(&id, 0), DDERR_INVALIDOBJECT);
  // Starts as a non-null value so that the null check below proves the failing call cleared it.
  // IID_IDirect3D7 is normally supported, so the refusal comes from the machine's file.
  void* direct3D = reinterpret_cast<void*>(1);
  EXPECT_EQ(directDraw->QueryInterface(IID_IDirect3D7, &direct3D), E_NOINTERFACE);
  EXPECT_EQ(direct3D, nullptr);
  // Operations the driver names nothing for go on working.
  EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
            DDERR_INVALIDPARAMS)
      << "exclusive mode needs a window";
}

TEST_F(SimDirectDraw, DeviceIdentifierTellsTheAdapter) {
  Load("adapters.json");
  GUID monitor1 = kMonitor1Driver;
  Owned<IDirectDraw7> directDraw = CreateDirectDraw(&monitor1);
  DDDEVICEIDENTIFIER2 id;
  // Filled with junk so that the zero vendor id shows the call resets the whole structure, not
  // just the members it sets.
  std::memset(&id, 0xCD, sizeof id);
  ASSERT_EQ(directDraw->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_STREQ(id.szDriver, "\\\\.\\DISPLAY1");
  EXPECT_STREQ(id.szDescription, "Example Display Adapter on monitor 1");
  EXPECT_TRUE(IsEqualGUID(id.guidDeviceIdentifier, kPrimaryIdentifier));
  EXPECT_EQ(id.dwVendorId, 0u);
  EXPECT_EQ(directDraw->GetDeviceIdentifier(nullptr, 0), DDERR_INVALIDPARAMS);
  // 2 lies outside the one flag the call knows, so it is refused rather than ignored.
  EXPECT_EQ(directDraw->GetDeviceIdentifier(&id, 2), DDERR_INVALIDPARAMS);

}

// DDGDI_GETHOSTIDENTIFIER: a stacked 3D adapter (a GUID, no monitor) names
// its host, the primary display's adapter; a display adapter is its own.
TEST_F(SimDirectDraw, HostIdentifierOfAStacked3DAdapterIsThePrimaryDisplays) {
  // In the raw string JSON's own escaping applies, so the name reads as the same text as the C++
  // literal in the table below.
  LoadText(R"({"directDraw": {"drivers": [
    {"guid": null, "description": "Primary Display Driver", "name": "display",
     "deviceIdentifier": "{11111111-2222-3333-4444-555555555555}"},
    {"guid": "{AAAAAAAA-0000-0000-0000-000000000001}", "description": "Display 1",
     "name": "\\\\.\\DISPLAY1", "monitor": 1, "deviceIdentifier": "{11111111-2222-3333-4444-555555555555}"},
    {"guid": "{AAAAAAAA-0000-0000-0000-000000000002}", "description": "3D Accelerator", "name": "accel",
     "deviceIdentifier": "{66666666-7777-8888-9999-AAAAAAAAAAAA}"}]}})");
  const GUID kAcceleratorIdentifier = {
      0x66666666, 0x7777, 0x8888, {0x99, 0x99, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}};
  GUID monitor1 = kMonitor1Driver;
  GUID accelerator = kAcceleratorDriver;
  DDDEVICEIDENTIFIER2 id;
  // The accelerator is asked both ways, so only the flag can account for its change from "accel"
  // to "display". The other two rows check that drivers on a monitor or without a GUID keep their
  // own name.
  const struct {
    GUID* driver;
    DWORD flags;
    const char* name;
    GUID identifier;
  } cases[] = {
      {&accelerator, 0, "accel", kAcceleratorIdentifier},
      {&accelerator, DDGDI_GETHOSTIDENTIFIER, "display", kPrimaryIdentifier},
      {&monitor1, DDGDI_GETHOSTIDENTIFIER, "\\\\.\\DISPLAY1", kPrimaryIdentifier},
      {nullptr, DDGDI_GETHOSTIDENTIFIER, "display", kPrimaryIdentifier},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as all rows share the same expectations.
    SCOPED_TRACE(::testing::Message() << c.name << ", flags " << c.flags);
    Owned<IDirectDraw7> object = CreateDirectDraw(c.driver);
    // Refilled for each row, so an answer left over from the previous one cannot pass.
    std::memset(&id, 0xCD, sizeof id);
    ASSERT_EQ(object->GetDeviceIdentifier(&id, c.flags), DD_OK);
    EXPECT_STREQ(id.szDriver, c.name);
    EXPECT_TRUE(IsEqualGUID(id.guidDeviceIdentifier, c.identifier));
  }
}

TEST_F(SimDirectDraw, EmulationCapsAreTheMachineWordsAndNothingElse) {
  Load("adapters.json");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  DDCAPS hel;
  // Junk everywhere but dwSize, so that bytes the call fails to write show up in the full
  // comparison below.
  std::memset(&hel, 0xCD, sizeof hel);
  hel.dwSize = sizeof hel;
  ASSERT_EQ(directDraw->GetCaps(nullptr, &hel), DD_OK);
  // The copied machine words cover the size field too; this checks that the caller's value was put
  // back.
  EXPECT_EQ(hel.dwSize, sizeof(DDCAPS));
  EXPECT_EQ(hel.dwCaps, 0x11111111u);
  EXPECT_EQ(hel.dwRops[0], 7u);
  EXPECT_EQ(hel.ddsCaps.dwCaps4, 0x22222222u);
  // Pins the structure layout the file relies on: byte 100 is DWORD 25, and dwCaps4, three DWORDs
  // into ddsCaps, sits at byte 376, DWORD 94.
  static_assert(offsetof(DDCAPS, dwRops) == 100 && offsetof(DDCAPS, ddsCaps) + 12 == 376,
                "the words of adapters.json sit at these members");
  DDCAPS expected{};
  expected.dwSize = sizeof expected;
  expected.dwCaps = 0x11111111u;
  expected.dwRops[0] = 7u;
  expected.ddsCaps.dwCaps4 = 0x22222222u;
  EXPECT_EQ(std::memcmp(&hel, &expected, sizeof hel), 0) << "every other byte is zero";

  // dwSize is left at 0, which must be refused rather than filled in.
  DDCAPS unsized{};
  EXPECT_EQ(directDraw->GetCaps(nullptr, &unsized), DDERR_INVALIDPARAMS);
  EXPECT_EQ(directDraw->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(SimDirectDraw, SurfacesKeepTheirDescriptionAndFormat) {
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Owned<IDirectDrawSurface7> plain =
      CreateSurface(directDraw.get(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, nullptr);
  ASSERT_TRUE(plain);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(plain->GetSurfaceDesc(&desc), DD_OK);
  // The helper was given no format, yet DDSD_PIXELFORMAT is set: the surface adds the flag
  // together with its default format.
  EXPECT_EQ(desc.dwFlags, DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT);
  EXPECT_EQ(desc.dwWidth, 64u);
  EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(std::memcmp(&desc.ddpfPixelFormat, &Format("FORMAT_X8R8G8B8"), sizeof(DDPIXELFORMAT)), 0)
      << "a surface made without a format has the display's";

  Owned<IDirectDrawSurface7> texture =
      CreateSurface(directDraw.get(), DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &Format("FORMAT_DXT1"));
  ASSERT_TRUE(texture);
  // The block from the previous call is reused; its dwSize is still right because the description
  // written into it carries the same size.
  ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(std::memcmp(&desc.ddpfPixelFormat, &Format("FORMAT_DXT1"), sizeof(DDPIXELFORMAT)), 0);

  // One byte short is enough to be refused, as the size must match exactly.
  desc.dwSize = sizeof desc - 1;
  EXPECT_EQ(texture->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);
  DDSURFACEDESC2 unsized{};
  unsized.dwFlags = DDSD_CAPS;
  // A non-null start value shows that a refused creation still clears the output pointer.
  IDirectDrawSurface7* none = reinterpret_cast<IDirectDrawSurface7*>(1);
  EXPECT_EQ(directDraw->CreateSurface(&unsized, &none, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(none, nullptr);
}

TEST_F(SimDirectDraw, PalettesAttachOnlyToPalettisedSurfaces) {
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* created = nullptr;
  ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &created, nullptr), DD_OK);
  // Takes over the reference CreatePalette returned, so the reset further down gives up the test's
  // only one.
  Owned<IDirectDrawPalette> palette(created);
  Owned<IDirectDrawSurface7> p8 =
      CreateSurface(directDraw.get(), DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &Format("FORMAT_P8"));
  Owned<IDirectDrawSurface7> rgb = CreateSurface(
      directDraw.get(), DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &Format("FORMAT_R5G6B5"));

  EXPECT_EQ(p8->SetPalette(palette.get()), DD_OK);
  // Goes through the path where the old and the new palette are the same object, which must
  // survive the exchange.
  EXPECT_EQ(p8->SetPalette(palette.get()), DD_OK) << "setting the same palette again";
  // Palette and surface share an owner here, so the format is the only ground for refusal. The
  // failed call leaves no reference on the RGB surface.
  EXPECT_EQ(rgb->SetPalette(palette.get()), DDERR_INVALIDPIXELFORMAT);
  // The surface holds the palette: released first, the palette stays alive
  // until the surface goes.
  const uint64_t before = sim::LiveObjects();
  palette.reset();
  EXPECT_EQ(sim::LiveObjects(), before);
  p8.reset();
  // Two objects go at once: destroying the surface releases the last reference to the palette.
  EXPECT_EQ(sim::LiveObjects(), before - 2);
}

}  // namespace
