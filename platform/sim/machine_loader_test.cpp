// Reading machine files: what each value form means, the faults a
// hand-written file is refused for (and where they are said to be), and the
// built-in machine.
#include <cstring>
#include <string>
#include <vector>

#include "hel/surface_format_table.h"
#include "platform/sim/machine.h"
#include "platform/sim/sim_test_support.h"

namespace {

using sim_test::SimTest;

bool SameBytes(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

sim::Machine Parse(const std::string& text) {
  sim::Machine machine;
  std::string error;
  EXPECT_TRUE(sim::ParseMachine(text, "test", &machine, &error)) << error;
  return machine;
}

// A machine whose first driver's body is `driver` and whose software side is
// `software`.
std::string WithDriver(const std::string& driver, const std::string& software = "{}") {
  return R"({"directDraw": {"drivers": [)" + driver + R"(]}, "software": )" + software + "}";
}

TEST(SimLoader, ValueFormsMeanWhatTheySay) {
  const sim::Machine machine = Parse(R"({
    "directDraw": {"enumerateResult": -2147467259, "drivers": [{
      "guid": "{8767df22-BACC-11d1-8969-00A0C90629A8}",
      "monitor": "0xFFFFFFFF",
      "d3dDevices": [{"type": "{84E63DE0-46AA-11CF-816F-0000C020156E}"}, {"type": "REF"}]
    }]},
    "software": {
      "helCaps": {"4": 4294967295, "376": "0x1"},
      "rasterizers": {"NULL": {
        "createDevice": "0x88760091",
        "caps": {"0": "0XaBcD", "232": 7},
        "zFormats": ["FORMAT_Z24S8"],
        "textureFormats": [[32, 4, "DXT1", 0, 0, 0, 0, 0], [32, 4, "0x31545844", 0, 0, 0, 0, 0]]
      }}
    }
  })");
  EXPECT_EQ(machine.directDrawEnumerateResult, E_FAIL);
  const sim::Driver& driver = machine.drivers.at(0);
  ASSERT_TRUE(driver.guid.has_value());
  EXPECT_TRUE(IsEqualGUID(*driver.guid, IID_IDirect3DNullDevice)) << "GUID text is case-blind";
  EXPECT_EQ(driver.monitor, 0xFFFFFFFFu);
  EXPECT_TRUE(IsEqualGUID(driver.d3dDevices.at(0).type, IID_IDirect3DHALDevice));
  EXPECT_EQ(driver.d3dDevices.at(0).name, "Direct3D HAL") << "a listed GUID that is a known type";
  EXPECT_TRUE(IsEqualGUID(driver.d3dDevices.at(1).type, IID_IDirect3DRefDevice));

  EXPECT_EQ(machine.software.helCaps[1], 0xFFFFFFFFu);
  EXPECT_EQ(machine.software.helCaps[376 / 4], 1u);
  const sim::Rasterizer& null = machine.software.rasterizers[2];
  EXPECT_EQ(null.createDevice, DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(null.caps[0], 0xABCDu);
  EXPECT_EQ(null.caps[232 / 4], 7u);
  ASSERT_EQ(null.zFormats.size(), 1u);
  EXPECT_TRUE(SameBytes(null.zFormats[0], FindSurfaceFormatByCode(FORMAT_Z24S8)->pixelFormat));
  ASSERT_EQ(null.textureFormats.size(), 2u);
  // A FourCC in letters and the same code in hex give the DXT1 entry's bytes.
  EXPECT_TRUE(SameBytes(null.textureFormats[0], FindSurfaceFormatByCode(FORMAT_DXT1)->pixelFormat));
  EXPECT_TRUE(SameBytes(null.textureFormats[1], FindSurfaceFormatByCode(FORMAT_DXT1)->pixelFormat));
  // A rasterizer the file leaves out works with nothing to offer.
  EXPECT_EQ(machine.software.rasterizers[0].createDevice, S_OK);
  EXPECT_TRUE(machine.software.rasterizers[0].zFormats.empty());
}

struct BadFile {
  const char* what;
  std::string text;
  const char* place;  // the JSON pointer the message must name
  const char* fault;  // a part of the fault's wording
};

TEST(SimLoader, RefusesFaultsNamingThePlace) {
  const std::vector<BadFile> cases = {
      {"malformed JSON", R"({"directDraw": {"drivers": [}})", "(top)", "malformed JSON"},
      {"empty text", "", "(top)", "malformed JSON"},
      {"not an object", "[]", "(top)", "expected an object, found array"},
      {"drivers missing", R"({"directDraw": {}})", "/directDraw",
       "missing required member \"drivers\""},
      {"directDraw missing", R"({"software": {}})", "(top)", "\"directDraw\""},
      {"unknown top member", R"({"directDraw": {"drivers": []}, "direct3D": {}})", "/direct3D",
       "unknown member \"direct3D\""},
      {"unknown driver member", WithDriver(R"({"monitr": 1})"), "/directDraw/drivers/0/monitr",
       "unknown member"},
      {"duplicate member", WithDriver(R"({"name": "a", "name": "b"})"),
       "/directDraw/drivers/0/name", "appears twice"},
      {"wrong type", WithDriver(R"({"description": 5})"), "/directDraw/drivers/0/description",
       "expected a string, found number"},
      {"drivers not an array", R"({"directDraw": {"drivers": {}}})", "/directDraw/drivers",
       "expected an array"},
      {"bad hex", WithDriver(R"({"monitor": "0x12G4"})"), "/directDraw/drivers/0/monitor",
       "not a hex number"},
      {"hex too long", WithDriver(R"({"monitor": "0x123456789"})"), "/directDraw/drivers/0/monitor",
       "not a hex number"},
      {"decimal text", WithDriver(R"({"monitor": "12"})"), "/directDraw/drivers/0/monitor",
       "not a hex number"},
      {"over 32 bits", WithDriver(R"({"monitor": 4294967296})"), "/directDraw/drivers/0/monitor",
       "does not fit in 32 bits"},
      {"negative word", WithDriver(R"({"monitor": -1})"), "/directDraw/drivers/0/monitor",
       "negative"},
      {"fraction", WithDriver(R"({"monitor": 1.5})"), "/directDraw/drivers/0/monitor",
       "not a whole number"},
      {"bad GUID", WithDriver(R"({"guid": "{8767DF22-BACC-11D1-8969-00A0C90629A}"})"),
       "/directDraw/drivers/0/guid", "is not a GUID"},
      {"GUID without braces",
       WithDriver(R"({"deviceIdentifier": "8767DF22-BACC-11D1-8969-00A0C90629A8"})"),
       "/directDraw/drivers/0/deviceIdentifier", "is not a GUID"},
      {"bpp", WithDriver(R"({"modes": [{"width": 640, "height": 480, "bpp": 16},
                                       {"width": 640, "height": 480, "bpp": 13}]})"),
       "/directDraw/drivers/0/modes/1/bpp", "not a colour depth"},
      {"mode without height", WithDriver(R"({"modes": [{"width": 640, "bpp": 16}]})"),
       "/directDraw/drivers/0/modes/0", "missing required member \"height\""},
      {"zero width", WithDriver(R"({"modes": [{"width": 0, "height": 480, "bpp": 16}]})"),
       "/directDraw/drivers/0/modes/0/width", "outside 1 to"},
      {"bad rate",
       WithDriver(R"({"modes": [{"width": 640, "height": 480, "bpp": 16, "rates": [60, "x"]}]})"),
       "/directDraw/drivers/0/modes/0/rates/1", "not a hex number"},
      {"unknown device type", WithDriver(R"({"d3dDevices": [{"type": "MMX"}]})"),
       "/directDraw/drivers/0/d3dDevices/0/type", "unknown device type \"MMX\""},
      {"device type as bad GUID", WithDriver(R"({"d3dDevices": [{"type": "{1234}"}]})"),
       "/directDraw/drivers/0/d3dDevices/0/type", "is not a GUID"},
      {"operation a driver cannot fail",
       WithDriver(R"({"failures": {"CreateSurface": "0x80004005"}})"),
       "/directDraw/drivers/0/failures/CreateSurface", "unknown operation"},
      {"operation software cannot fail",
       WithDriver("{}", R"({"failures": {"EnumDevices": "0x80004005"}})"),
       "/software/failures/EnumDevices", "unknown operation"},
      {"failure that succeeds", WithDriver(R"({"failures": {"QueryInterface": 0}})"),
       "/directDraw/drivers/0/failures/QueryInterface", "not a failure result"},
      {"helCaps size field", WithDriver("{}", R"({"helCaps": {"0": 380}})"), "/software/helCaps/0",
       "outside 4 to 376"},
      {"helCaps past the end", WithDriver("{}", R"({"helCaps": {"380": 1}})"),
       "/software/helCaps/380", "outside 4 to 376"},
      {"caps past the end", WithDriver("{}", R"({"rasterizers": {"RGB": {"caps": {"236": 1}}}})"),
       "/software/rasterizers/RGB/caps/236", "outside 0 to 232"},
      {"caps offset not a word",
       WithDriver("{}", R"({"rasterizers": {"RGB": {"caps": {"6": 1}}}})"),
       "/software/rasterizers/RGB/caps/6", "not a multiple of 4"},
      {"caps offset not a number",
       WithDriver("{}", R"({"rasterizers": {"RGB": {"caps": {"x4": 1}}}})"),
       "/software/rasterizers/RGB/caps/x4", "not a byte offset"},
      {"unknown rasterizer", WithDriver("{}", R"({"rasterizers": {"MMX": {}}})"),
       "/software/rasterizers/MMX", "unknown member"},
      {"unknown format name",
       WithDriver("{}", R"({"rasterizers": {"REF": {"zFormats": ["FORMAT_Z16", "FORMAT_Z24"]}}})"),
       "/software/rasterizers/REF/zFormats/1", "unknown format name \"FORMAT_Z24\""},
      {"pixel format of 7 words",
       WithDriver(
           "{}",
           R"({"rasterizers": {"REF": {"renderTargets": [[32, 64, 0, 16, 63488, 2016, 31]]}}})"),
       "/software/rasterizers/REF/renderTargets/0", "8 words, found 7"},
      {"FourCC of 3 letters",
       WithDriver(
           "{}",
           R"({"rasterizers": {"REF": {"textureFormats": [[32, 4, "DXT", 0, 0, 0, 0, 0]]}}})"),
       "/software/rasterizers/REF/textureFormats/0/2", "4-character FourCC"},
      {"letters outside the FourCC",
       WithDriver(
           "{}",
           R"({"rasterizers": {"REF": {"textureFormats": [[32, 4, 0, "DXT1", 0, 0, 0, 0]]}}})"),
       "/software/rasterizers/REF/textureFormats/0/3", "not a hex number"},
      {"sound GUID",
       R"({"directDraw": {"drivers": []}, "directSound": {"devices": [{"guid": 0}]}})",
       "/directSound/devices/0/guid", "expected a GUID string"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    sim::Machine machine;
    machine.directDrawEnumerateResult = 42;
    std::string error;
    ASSERT_FALSE(sim::ParseMachine(bad.text, "bad.json", &machine, &error));
    EXPECT_EQ(error.rfind(std::string("bad.json: ") + bad.place + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.fault), std::string::npos) << error;
    EXPECT_EQ(machine.directDrawEnumerateResult, 42) << "a refused file changes nothing";
  }
}

class SimLoaderControl : public SimTest {};

// The description the first DirectDraw report carries: which machine is in place.
std::string FirstDriverDescription() {
  std::string description;
  DirectDrawEnumerateExA(
      [](GUID*, LPSTR text, LPSTR, LPVOID context, HMONITOR) -> BOOL {
        *static_cast<std::string*>(context) = text;
        return FALSE;
      },
      &description, 0);
  return description;
}

TEST_F(SimLoaderControl, ARefusedFileLeavesTheMachineInPlace) {
  Load("adapters.json");
  ASSERT_EQ(FirstDriverDescription(), "Primary Display Driver");
  ASSERT_EQ(
      DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID) -> BOOL { return TRUE; }, nullptr),
      static_cast<HRESULT>(0x88780078u));

  std::string error;
  const std::string bad = sim_test::TestData("bad_bpp.json");
  EXPECT_FALSE(sim::LoadMachineFile(bad, &error));
  EXPECT_EQ(
      error,
      bad + ": /directDraw/drivers/0/modes/0/bpp: 13 is not a colour depth (4, 8, 16, 24 or 32)");
  EXPECT_FALSE(sim::LoadMachineFile(sim_test::TestData("no_such_machine.json"), &error));
  EXPECT_NE(error.find("no_such_machine.json"), std::string::npos) << error;

  EXPECT_EQ(
      DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID) -> BOOL { return TRUE; }, nullptr),
      static_cast<HRESULT>(0x88780078u))
      << "the machine of adapters.json is still in place";
}

TEST_F(SimLoaderControl, DefaultMachineLoadsAndOffersWhatTheSystemNeeds) {
  std::string error;
  ASSERT_TRUE(sim::LoadMachineText(sim::DefaultMachineText(), "default", &error)) << error;
  const sim::Machine machine = Parse(sim::DefaultMachineText());

  ASSERT_EQ(machine.drivers.size(), 1u);
  const sim::Driver& primary = machine.drivers[0];
  EXPECT_FALSE(primary.guid.has_value());
  EXPECT_EQ(primary.monitor, 0u);
  EXPECT_FALSE(IsEqualGUID(primary.deviceIdentifier, GUID{}));
  std::vector<const GUID*> types;
  for (const sim::D3dDeviceEntry& device : primary.d3dDevices) types.push_back(&device.type);
  for (const GUID* wanted :
       {&IID_IDirect3DRGBDevice, &IID_IDirect3DRefDevice, &IID_IDirect3DNullDevice,
        &IID_IDirect3DHALDevice, &IID_IDirect3DTnLHalDevice}) {
    bool listed = false;
    for (const GUID* type : types) listed = listed || IsEqualGUID(*type, *wanted);
    EXPECT_TRUE(listed);
  }
  // The set-up dialog's modes, each at both depths and more than one rate.
  for (uint32_t width : {512u, 640u, 800u}) {
    for (uint32_t bpp : {16u, 32u}) {
      bool found = false;
      for (const sim::DisplayMode& mode : primary.modes) {
        found = found || (mode.width == width && mode.bpp == bpp && mode.rates.size() > 1);
      }
      EXPECT_TRUE(found) << width << " at " << bpp;
    }
  }
  for (const sim::Rasterizer& rasterizer : machine.software.rasterizers) {
    EXPECT_EQ(rasterizer.createDevice, S_OK);
    EXPECT_FALSE(rasterizer.zFormats.empty());
    EXPECT_FALSE(rasterizer.renderTargets.empty());
  }
  EXPECT_GT(machine.software.rasterizers[1].textureFormats.size(),
            machine.software.rasterizers[0].textureFormats.size())
      << "the reference rasterizer offers more";
  ASSERT_EQ(machine.soundDevices.size(), 2u);
  EXPECT_EQ(machine.soundDevices[0].description, "Primary Sound Driver");
  EXPECT_FALSE(machine.soundDevices[0].guid.has_value());
  EXPECT_TRUE(machine.soundDevices[1].guid.has_value());
}

}  // namespace
