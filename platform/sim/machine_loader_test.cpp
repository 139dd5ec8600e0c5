// Reading machine files: what each value form means, the faults a
// hand-written file is refused for (and where they are said to be), and the
// built-in machine.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/dialog/excerpt.h"
#include "platform/sim/machine.h"
#include "platform/sim/sim_test_support.h"
#include "tests/support/scratch_folder.h"

namespace {

using sim_test::SimTest;

// Compares the whole structure, its size field and unused masks included, so a format matches only
// when every word is right, zeros too. DDPIXELFORMAT is eight 32-bit words with no padding between
// them, which is what makes a byte comparison valid here.
bool SameBytes(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// For texts that must load. It uses EXPECT because gtest's ASSERT macros need a function returning
// void, so after a failed parse the calling test goes on with whatever the machine holds. Texts
// that should be refused go to sim::ParseMachine directly.
sim::Machine Parse(const std::string& text) {
  sim::Machine machine;
  std::string error;
  EXPECT_TRUE(sim::ParseMachine(text, "test", &machine, &error)) << error;
  return machine;
}

// A machine whose first driver's body is `driver` and whose software side is
// `software`.
std::string WithDriver(const std::string& driver, const std::string& software = "{}") {
  // Both arguments are pasted in as they are, so a test can pass broken or over-long JSON. The
  // driver is the only element of the list, which is why faults in it are expected under
  // /directDraw/drivers/0 and faults in the other argument under /software.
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
  // The file gives the result as a signed decimal: -2147467259 + 4294967296 = 2147500037, which is
  // 0x80004005, the bits of E_FAIL. The createDevice member below gives its result as hex text
  // instead, and both forms must work.
  EXPECT_EQ(machine.directDrawEnumerateResult, E_FAIL);
  EXPECT_EQ(machine.desktopWidth, 0u) << "no desktop member: no size";
  // The drivers list is empty but present: an empty list loads, while leaving the member out is
  // refused (see the "drivers missing" case).
  const sim::Machine wide = Parse(R"({"directDraw": {"desktop": {"width": 1920, "height": 1080}, "drivers": []}})");
  EXPECT_EQ(wide.desktopWidth, 1920u);
  EXPECT_EQ(wide.desktopHeight, 1080u);
  const sim::Driver& driver = machine.drivers.at(0);
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(driver.guid.has_value());
  EXPECT_TRUE(IsEqualGUID(*driver.guid, IID_IDirect3DNullDevice)) << "GUID text is case-blind";
  // The largest value a 32-bit field can hold, here as hex text; helCaps offset 4 takes the same
  // value as the decimal 4294967295.
  EXPECT_EQ(driver.monitor, 0xFFFFFFFFu);
  EXPECT_TRUE(IsEqualGUID(driver.d3dDevices.at(0).type, IID_IDirect3DHALDevice));
  // The file gives this device a type and no name, so the name must come from what is known about
  // that GUID.
  EXPECT_EQ(driver.d3dDevices.at(0).name, "Direct3D HAL") << "a listed GUID that is a known type";
  EXPECT_TRUE(IsEqualGUID(driver.d3dDevices.at(1).type, IID_IDirect3DRefDevice));

  // Keys in the file are byte offsets, while the array is indexed by 32-bit word: offset "4" is
  // word 1 and offset "376" is word 94. Word 94 is the last one a file may set, as the "helCaps
  // past the end" case shows by refusing 380.
  EXPECT_EQ(machine.software.helCaps[1], 0xFFFFFFFFu);
  EXPECT_EQ(machine.software.helCaps[376 / 4], 1u);
  const sim::Rasterizer& null = machine.software.rasterizers[2];
  EXPECT_EQ(null.createDevice, DDERR_INVALIDPIXELFORMAT);
  // The text is "0XaBcD": the prefix and the digits may each be in either case.
  EXPECT_EQ(null.caps[0], 0xABCDu);
  EXPECT_EQ(null.caps[232 / 4], 7u);
  // Stops the test before the next line indexes an empty list.
  ASSERT_EQ(null.zFormats.size(), 1u);
  EXPECT_TRUE(SameBytes(null.zFormats[0], FindKnownPixelFormat("FORMAT_Z24S8")->format));
  ASSERT_EQ(null.textureFormats.size(), 2u);
  // A FourCC in letters and the same code in hex give the DXT1 entry's bytes.
  EXPECT_TRUE(SameBytes(null.textureFormats[0], FindKnownPixelFormat("FORMAT_DXT1")->format));
  // The number 0x31545844 holds the letters with the first in the lowest byte: 0x44 'D', 0x58 'X',
  // 0x54 'T', 0x31 '1'. Swapping the byte order would make a different format code.
  EXPECT_TRUE(SameBytes(null.textureFormats[1], FindKnownPixelFormat("FORMAT_DXT1")->format));
  // A rasterizer the file leaves out works with nothing to offer.
  EXPECT_EQ(machine.software.rasterizers[0].createDevice, S_OK);
  EXPECT_TRUE(machine.software.rasterizers[0].zFormats.empty());
}

// One refused text and what its message must say. The text is a std::string because many rows are
// put together by WithDriver, while the other members point to literals.
struct BadFile {
  const char* what;
  std::string text;
  const char* place;  // the JSON pointer the message must name
  const char* fault;  // a part of the fault's wording
};

// Checks the place exactly but only part of the wording, so a message can be reworded without
// touching every row. A missing member is placed at the object that lacks it, as there is no
// member to point to; an unknown, repeated or wrong one is placed at the member itself.
TEST(SimLoader, RefusesFaultsNamingThePlace) {
  // Several rows sit just past a limit that a loading text elsewhere meets: caps offset 236
  // against the accepted 232, helCaps offset 380 against 376, and monitor 4294967296 against
  // 0xFFFFFFFF. If a limit moves, both sides need changing.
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
       "4294967296 is too large for a 32-bit field"},
      {"negative word", WithDriver(R"({"monitor": -1})"), "/directDraw/drivers/0/monitor",
       "negative"},
      {"fraction", WithDriver(R"({"monitor": 1.5})"), "/directDraw/drivers/0/monitor",
       "not written as a whole number"},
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
      {"desktop without height", R"({"directDraw": {"desktop": {"width": 1920}, "drivers": []}})",
       "/directDraw/desktop", "missing required member \"height\""},
      {"desktop too wide", R"({"directDraw": {"desktop": {"width": 16385, "height": 1080}, "drivers": []}})",
       "/directDraw/desktop/width", "outside 1 to"},
      {"desktop depth", R"({"directDraw": {"desktop": {"width": 1920, "height": 1080, "bpp": 32}, "drivers": []}})",
       "/directDraw/desktop/bpp", "unknown member"},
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
    // A value that none of the texts sets. If it is still 42 after the refusal, the parser has not
    // written to this field, nor replaced the caller's machine with a fresh one.
    machine.directDrawEnumerateResult = 42;
    std::string error;
    // An accepted text ends the whole test here, since the checks below need an error message. The
    // EXPECT lines that follow let the remaining rows run.
    ASSERT_FALSE(sim::ParseMachine(bad.text, "bad.json", &machine, &error));
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test. The closing ": " makes the place exact: a message about /directDraw/drivers does
    // not pass for a row that expects /directDraw.
    EXPECT_EQ(error.rfind(std::string("bad.json: ") + bad.place + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.fault), std::string::npos) << error;
    EXPECT_EQ(machine.directDrawEnumerateResult, 42) << "a refused file changes nothing";
  }
}

// Whole messages: what is wrong, said where it is, quoting no more of the
// file than a short printable excerpt.
TEST(SimLoader, MessagesQuoteShortEscapedExcerpts) {
  // 10 MiB, well over kMaxMachineFileBytes. That limit belongs to reading files; text handed
  // straight to the parser must still get its ordinary fault, with a short message.
  const std::string huge(10 << 20, 'x');
  const std::string cut(dlghost::kExcerptBytes, 'x');
  // Messages are compared whole, so the parser's own wording for malformed JSON is part of what is
  // expected. In the row broken at its end, 38 characters come before the run of x, so the control
  // character stands at column 39 + huge.size(), which is 10485799. Changing the text before the
  // name changes the 39.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"huge unknown member with control and non-ASCII bytes",
       R"({"directDraw": {"drivers": []}, "\u0001caf)" "\xC3\xA9" + huge + R"(": 1})",
       "bad.json: /\\x01caf\\xC3\\xA9" + cut.substr(6) + "...: unknown member \"\\x01caf\\xC3\\xA9" +
           cut.substr(6) + "...\" (known: directDraw, software, directSound)"},
      {"huge bad hex string", WithDriver(R"({"monitor": "0x)" + huge + R"("})"),
       "bad.json: /directDraw/drivers/0/monitor: \"0x" + cut.substr(2) +
           "...\" is not a hex number of 1 to 8 digits like \"0x88760091\""},
      {"huge string broken at its end",
       R"({"directDraw": {"drivers": [{"name": ")" + huge + "\x01\"}]}}",
       "bad.json: (top): malformed JSON: parse error at line 1, column " +
           std::to_string(39 + huge.size()) +
           ": syntax error while parsing value - invalid string: control character U+0001 (SOH) "
           "must be escaped to \\u0001; last read: '..." + cut.substr(8) + "<U+0001>'"},
      {"duplicate member", R"({"directDraw": {"drivers": [], "drivers": []}})",
       "bad.json: /directDraw/drivers: member \"drivers\" appears twice"},
      {"duplicate member in an array element",
       WithDriver(R"({"modes": [{"width": 1, "height": 1, "bpp": 8}, {"bpp": 8, "bpp": 8}]})"),
       "bad.json: /directDraw/drivers/0/modes/1/bpp: member \"bpp\" appears twice"},
      {"nested too deep", R"({"directDraw": {"drivers": [)" + std::string(100, '[') + "]}}",
       "bad.json: /directDraw/drivers/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
       "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 64 "
       "levels"},
      {"over 32 bits", WithDriver(R"({"monitor": 4294967296})"),
       "bad.json: /directDraw/drivers/0/monitor: 4294967296 is too large for a 32-bit field"},
      {"over 64 bits", WithDriver(R"({"monitor": 18446744073709551616})"),
       "bad.json: /directDraw/drivers/0/monitor: 1.8446744073709552e+19 is too large for a "
       "32-bit field"},
      {"beyond a double", WithDriver(R"({"name": "a", "monitor": 1e400})"),
       "bad.json: /directDraw/drivers/0/monitor: 1e400 is too large for a 32-bit field"},
      {"negative word", WithDriver(R"({"monitor": -1})"),
       "bad.json: /directDraw/drivers/0/monitor: -1 is negative; expected 0 to 4294967295"},
      {"result below 32 bits", WithDriver("{}", R"({"rasterizers": {"RGB": {"createDevice": -2147483649}}})"),
       "bad.json: /software/rasterizers/RGB/createDevice: -2147483649 is too far below zero for "
       "a 32-bit field"},
      {"fraction", WithDriver(R"({"monitor": 1.5})"),
       "bad.json: /directDraw/drivers/0/monitor: 1.5 is not written as a whole number"},
      {"negative result written as a fraction",
       WithDriver(R"({"failures": {"QueryInterface": -1.0}})"),
       "bad.json: /directDraw/drivers/0/failures/QueryInterface: -1.0 is not written as a whole "
       "number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Machine machine;
    std::string error;
    // An ASSERT, so one accepted text ends the test and the rows after it do not run.
    ASSERT_FALSE(sim::ParseMachine(c.text, "bad.json", &machine, &error));
    EXPECT_EQ(error, c.message);
  }
}

// Minus zero has a sign but is not below zero, so it must not be refused as -1 is. It is tried in
// a named member and in a word set by offset.
TEST(SimLoader, MinusZeroIsZero) {
  const sim::Machine machine = Parse(WithDriver(R"({"monitor": -0})", R"({"helCaps": {"4": -0}})"));
  EXPECT_EQ(machine.drivers.at(0).monitor, 0u);
  EXPECT_EQ(machine.software.helCaps[1], 0u);
}

// `count` JSON texts made by `item(i)`, as an array.
template <class Item>
std::string JsonArray(size_t count, Item item) {
  std::string text = "[";
  // The conversion to std::string lets an item return either a string or a literal, as Drivers
  // does; with two plain character pointers the + would not compile. A count of 0 gives "[]", and
  // three items give "[a,b,c]".
  for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + std::string(item(i));
  return text + "]";
}

// Makes a driver body for WithDriver. Modes(1, 2) gives one mode of width 1 with "rates": [60,61];
// with rates 0 the member is left out altogether rather than written as an empty list.
std::string Modes(size_t count, size_t rates) {
  const std::string rateList = JsonArray(rates, [](size_t i) { return std::to_string(60 + i); });
  return R"({"modes": )" + JsonArray(count, [&](size_t i) {
           // The remainder keeps every width within 1 to 16384, so that a large count meets the
           // limit on the list and not the one on sizes. Up to 16384 modes the widths also all
           // differ.
           return R"({"width": )" + std::to_string(1 + i % 16384) + R"(, "height": 1, "bpp": 16)" +
                  (rates == 0 ? "" : R"(, "rates": )" + rateList) + "}";
         }) + "}";
}

// Empty objects are enough, because a driver has no required members. That keeps the number of
// drivers the only thing that can be wrong with the text.
std::string Drivers(size_t count) {
  return R"({"directDraw": {"drivers": )" + JsonArray(count, [](size_t) { return "{}"; }) + "}}";
}

// A driver has two limits: modes, and reports, where each mode counts once per rate. 4096 modes
// with 2 rates make 8192 reports and meet both exactly. 2731 modes with 3 rates make 8193, one too
// many although the modes alone are well within theirs. The messages and the 2731 are written out,
// so they must follow any change to the constants.
TEST(SimLoader, ListsHaveLimitsThatOnlyHostileFilesReach) {
  const struct {
    const char* what;
    std::string text;
    std::string message;  // empty: loads
  } cases[] = {
      {"drivers at the limit", Drivers(sim::kMaxDrivers), ""},
      {"one driver too many", Drivers(sim::kMaxDrivers + 1),
       "bad.json: /directDraw/drivers: 257 drivers, more than the 256 a machine may list"},
      {"modes at the limit", WithDriver(Modes(sim::kMaxModesPerDriver, 2)), ""},
      {"one mode too many", WithDriver(Modes(sim::kMaxModesPerDriver + 1, 0)),
       "bad.json: /directDraw/drivers/0/modes: 4097 modes, more than the 4096 a driver may list"},
      {"one mode with too many rates", WithDriver(Modes(1, sim::kMaxModeReportsPerDriver + 1)),
       "bad.json: /directDraw/drivers/0/modes: 8193 (mode, refresh rate) reports, more than the "
       "8192 a driver may list"},
      {"rates and modes together", WithDriver(Modes(2731, 3)),
       "bad.json: /directDraw/drivers/0/modes: 8193 (mode, refresh rate) reports, more than the "
       "8192 a driver may list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Machine machine;
    std::string error;
    // The expected message also decides the outcome: an empty one means the text must load. The
    // next line then checks that a successful parse leaves the error empty.
    EXPECT_EQ(sim::ParseMachine(c.text, "bad.json", &machine, &error), c.message.empty());
    EXPECT_EQ(error, c.message);
  }
}

// These tests act on the one current machine, through the load functions and the DirectDraw and
// DirectSound calls, where the tests above parse into a machine of their own.
class SimLoaderControl : public SimTest {};

// The description the first DirectDraw report carries: which machine is in place.
std::string FirstDriverDescription() {
  // Stays empty when the enumeration makes no report, which then fails the caller's comparison.
  std::string description;
  // The callback is a plain function pointer, so the lambda cannot capture anything; the string
  // reaches it through the context argument.
  DirectDrawEnumerateExA(
      [](GUID*, LPSTR text, LPSTR, LPVOID context, HMONITOR) -> BOOL {
        *static_cast<std::string*>(context) = text;
        // FALSE ends the enumeration, so a later driver cannot overwrite the first one's text.
        return FALSE;
      },
      &description, 0);
  return description;
}

TEST_F(SimLoaderControl, ARefusedFileLeavesTheMachineInPlace) {
  Load("adapters.json");
  // The built-in machine reports this same description, so it cannot show on its own which machine
  // is in place. The DirectSound result below is what marks adapters.json, and it is asked for
  // again after the refused loads.
  ASSERT_EQ(FirstDriverDescription(), "Primary Display Driver");
  ASSERT_EQ(
      DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID) -> BOOL { return TRUE; }, nullptr),
      static_cast<HRESULT>(0x88780078u));

  std::string error;
  // Kept as the full path, because the message has to begin with the path exactly as it was passed
  // in.
  const std::string bad = sim_test::TestData("bad_bpp.json");
  EXPECT_FALSE(sim::LoadMachineFile(bad, &error));
  EXPECT_EQ(
      error,
      bad + ": /directDraw/drivers/0/modes/0/bpp: 13 is not a colour depth (4, 8, 16, 24 or 32)");
  // The error string still holds the message about bad_bpp.json. Finding the new file's name in it
  // shows that the second failure replaced the text.
  EXPECT_FALSE(sim::LoadMachineFile(sim_test::TestData("no_such_machine.json"), &error));
  EXPECT_NE(error.find("no_such_machine.json"), std::string::npos) << error;

  // Asked after both kinds of refusal, a file with a fault and a file that does not exist, so
  // neither may have replaced the machine.
  EXPECT_EQ(
      DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID) -> BOOL { return TRUE; }, nullptr),
      static_cast<HRESULT>(0x88780078u))
      << "the machine of adapters.json is still in place";
}

// Anything a path may name is answered at once: only a regular file within
// the size limit is read. A FIFO without a writer would block a reader that
// waited on it, and a device would never end; the test's timeout catches
// either.
TEST_F(SimLoaderControl, OnlyRegularFilesWithinTheLimitAreRead) {
  const test_support::ScratchFolder scratch("sim_loader_files");
  const std::string dir = scratch.path().string();
  const std::string fifo = dir + "/fifo.json";
  // Without the FIFO its row would meet a missing file instead, so the test stops here if it
  // cannot be made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The description differs from the built-in machine's, so the loop below can tell whether a file
  // was really put in place.
  const std::string machine = R"({"directDraw": {"drivers": [{"description": "From a file"}]}})";
  // Exactly at the limit, padded with white space: still a machine.
  const std::string atLimit = dir + "/at_limit.json";
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before anything reads it. The padding brings the total to machine.size() + (4194304 -
  // machine.size()) = 4194304 bytes.
  std::ofstream(atLimit) << machine << std::string(sim::kMaxMachineFileBytes - machine.size(), ' ');
  const std::string overLimit = dir + "/over_limit.json";
  // One space more, 4194305 bytes: the smallest file that must be refused. The JSON in it is
  // valid, so only the size can be the reason.
  std::ofstream(overLimit) << machine << std::string(sim::kMaxMachineFileBytes - machine.size() + 1, ' ');
  const std::string link = dir + "/link.json";
  // What counts is the file a link leads to, so a link to a regular file must load like the file
  // itself.
  std::filesystem::create_symlink(atLimit, link);

  const std::string notRegular =
      ": is not a regular file (a FIFO, device or socket); a machine file must be one";
  const struct {
    std::string path;
    std::string message;  // empty: loads
  } cases[] = {
      {dir, dir + ": is a folder, not a machine file"},
      {fifo, fifo + notRegular},
      {"/dev/zero", "/dev/zero" + notRegular},
      {"/dev/null", "/dev/null" + notRegular},
      {dir + "/missing.json", dir + "/missing.json: cannot be read: No such file or directory"},
      {overLimit,
       overLimit + ": is larger than 4 MiB (4194304 bytes), the most a machine file may hold"},
      {atLimit, ""},
      {link, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each row starts from the built-in machine. Without this the link row would pass on the
    // machine left by the at-limit row before it, and a refusal could not be told from a load.
    sim::UseDefaultMachine();
    std::string error;
    EXPECT_EQ(sim::LoadMachineFile(c.path, &error), c.message.empty());
    EXPECT_EQ(error, c.message);
    // Checks the effect as well as the return value: a refused path must leave the built-in
    // machine's description in place.
    EXPECT_EQ(FirstDriverDescription(), c.message.empty() ? "From a file" : "Primary Display Driver");
  }
}

TEST_F(SimLoaderControl, DefaultMachineLoadsAndOffersWhatTheSystemNeeds) {
  std::string error;
  // The built-in text goes through the same loading as any file. Loading puts the machine in place
  // but does not hand it back, so the text is parsed a second time below to look at its contents.
  ASSERT_TRUE(sim::LoadMachineText(sim::DefaultMachineText(), "default", &error)) << error;
  const sim::Machine machine = Parse(sim::DefaultMachineText());

  ASSERT_EQ(machine.drivers.size(), 1u);
  const sim::Driver& primary = machine.drivers[0];
  // DirectDraw reports the primary display driver with no GUID and no monitor handle, and the
  // built-in machine must describe it that way.
  EXPECT_FALSE(primary.guid.has_value());
  EXPECT_EQ(primary.monitor, 0u);
  EXPECT_FALSE(IsEqualGUID(primary.deviceIdentifier, GUID{}));
  // Pointers into primary.d3dDevices, valid because the machine is const and lives to the end of
  // the test.
  std::vector<const GUID*> types;
  for (const sim::D3dDeviceEntry& device : primary.d3dDevices) types.push_back(&device.type);
  // Only the presence of each type is asked for: the order of the devices is free, and further
  // ones do no harm.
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
        // All the conditions must hold for one and the same mode. The height is not looked at, so
        // a width counts whatever height goes with it.
        found = found || (mode.width == width && mode.bpp == bpp && mode.rates.size() > 1);
      }
      EXPECT_TRUE(found) << width << " at " << bpp;
    }
  }
  // Goes through every rasterizer, since one that the text left out would still report S_OK but
  // would have empty format lists.
  for (const sim::Rasterizer& rasterizer : machine.software.rasterizers) {
    EXPECT_EQ(rasterizer.createDevice, S_OK);
    EXPECT_FALSE(rasterizer.zFormats.empty());
    EXPECT_FALSE(rasterizer.renderTargets.empty());
  }
  EXPECT_GT(machine.software.rasterizers[1].textureFormats.size(),
            machine.software.rasterizers[0].textureFormats.size())
      << "the reference rasterizer offers more";
  // An ASSERT, as both devices are indexed below.
  ASSERT_EQ(machine.soundDevices.size(), 2u);
  EXPECT_EQ(machine.soundDevices[0].description, "Primary Sound Driver");
  // DirectSound reports the primary driver without a GUID and real devices with one, so the first
  // entry must have none and the second must have its own.
  EXPECT_FALSE(machine.soundDevices[0].guid.has_value());
  EXPECT_TRUE(machine.soundDevices[1].guid.has_value());
}

}  // namespace
