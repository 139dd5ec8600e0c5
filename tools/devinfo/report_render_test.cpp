// The two renderings of a device report, on reports made by hand: the JSON
// object with its member names, order and value forms, its text layout, and
// the text for people.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/devinfo/report_json.h"
#include "tools/devinfo/report_terms.h"
#include "tools/devinfo/report_text.h"

namespace {

using devinfo::DeviceEntry;
using devinfo::DeviceReport;
using Json = nlohmann::ordered_json;

// GuidText prints this as {84E63DE0-46AA-11CF-816F-0000C020156E}: the first two bytes of the last
// field form a group of their own.
const GUID kHalDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
const GUID kIdentifier = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Makes a device with both mode lists empty; a test that needs modes adds them to the result.
DeviceEntry Device(DWORD handle, DWORD level, const char* name) {
  DeviceEntry device;
  // The zero bytes give the driver GUID and the monitor, which are not set here, their expected
  // zero forms. They also end the name, as strncpy below leaves the last byte of the field alone.
  std::memset(&device.description, 0, sizeof(device.description));
  device.description.handle = handle;
  device.description.hardwareLevel = level;
  device.description.deviceTypeGuid = kHalDevice;
  device.description.deviceIdentifier = kIdentifier;
  std::strncpy(device.description.name, name, sizeof(device.description.name) - 1);
  device.description.isPrimaryDisplay = 1;
  return device;
}

// Every request answered with `failure`, except those given a handle.
std::vector<devinfo::RequestOutcome> Requests(HRESULT failure,
                                              std::vector<std::pair<DWORD, DWORD>> handles = {}) {
  // The outcomes follow the order of kRequestValues, and ReportJson writes its "requests" members
  // in that order, which the comparisons by text depend on.
  std::vector<devinfo::RequestOutcome> requests;
  for (const DWORD request : devinfo::kRequestValues) {
    requests.push_back({request, failure, 0});
    for (const auto& [value, handle] : handles) {
      // Replaces the failure just added. If a request were listed twice, its last handle would
      // stand.
      if (value == request) requests.back() = {request, RESULT_OK, handle};
    }
  }
  return requests;
}

// The example device of the documented report format.
DeviceReport ExampleReport() {
  DeviceReport report;
  report.count = 1;
  DeviceEntry device = Device(0, LEVEL_HW_RASTER, "Example Display Adapter \\ Example HAL");
  // The fourth number is the refresh rate. It is 0 here because the plain list is printed without
  // it.
  device.modes = {{640, 480, 16, 0}};
  device.modesWithRefresh = {{640, 480, 16, 60}, {640, 480, 16, 75}};
  report.devices.push_back(device);
  // Two requests get device 0 and the other four fail, so both forms of an outcome appear in one
  // report.
  report.requests = Requests(RESULT_BAD_HANDLE, {{D3DX_DEFAULT, 0}, {LEVEL_HW_RASTER, 0}});
  return report;
}

TEST(ReportJsonTest, ExampleReportGivesTheDocumentedObjectInItsOrder) {
  // In the raw string the two backslashes are a JSON escape for one, and in ExampleReport they are
  // a C++ escape for one, so both names hold a single backslash.
  const Json expected = Json::parse(R"({
    "count": 1,
    "devices": [
      { "handle": 0, "hardwareLevel": "LEVEL_HW_RASTER", "name": "Example Display Adapter \\ Example HAL",
        "driverGuid": "{00000000-0000-0000-0000-000000000000}", "deviceTypeGuid": "{84E63DE0-46AA-11CF-816F-0000C020156E}",
        "deviceIdentifier": "{11111111-2222-3333-4444-555555555555}", "monitor": 0, "isPrimaryDisplay": 1,
        "modes": [[640, 480, 16]], "modesWithRefresh": [[640, 480, 16, 60], [640, 480, 16, 75]] }
    ],
    "requests": { "D3DX_DEFAULT": 0, "LEVEL_HW_TRANSFORM_LIGHTING": "0xC8770BBA", "LEVEL_HW_RASTER": 0,
                  "LEVEL_SW_RGB": "0xC8770BBA", "LEVEL_SW_REFERENCE": "0xC8770BBA", "LEVEL_NULL_DEVICE": "0xC8770BBA" }
  })");
  const Json json = devinfo::ReportJson(ExampleReport());
  // Compared as text, so that the order of the members counts too.
  EXPECT_EQ(json.dump(), expected.dump());
  // Parsing the laid-out text and dumping it again takes the line breaks and indents away, so this
  // holds Write to changing neither values nor member order.
  EXPECT_EQ(Json::parse(devinfo::JsonText(json)).dump(), expected.dump());
}

TEST(ReportJsonTest, LayerThatCouldNotBeBuiltGivesCountZeroAndItsCode) {
  // The count is left unset, so the expected 0 also holds DeviceReport to that default.
  DeviceReport report;
  report.error = RESULT_DEVICE_LIST_FAILED;
  report.requests = Requests(RESULT_DEVICE_LIST_FAILED);
  // "error" stands between "count" and "devices", and "devices" is present as an empty array
  // rather than left out.
  const Json expected = Json::parse(R"({
    "count": 0, "error": "0xC8770BC5", "devices": [],
    "requests": { "D3DX_DEFAULT": "0xC8770BC5", "LEVEL_HW_TRANSFORM_LIGHTING": "0xC8770BC5",
                  "LEVEL_HW_RASTER": "0xC8770BC5", "LEVEL_SW_RGB": "0xC8770BC5",
                  "LEVEL_SW_REFERENCE": "0xC8770BC5", "LEVEL_NULL_DEVICE": "0xC8770BC5" }
  })");
  EXPECT_EQ(devinfo::ReportJson(report).dump(), expected.dump());
}

TEST(ReportJsonTest, ValuesTakeTheirDocumentedForms) {
  DeviceReport report;
  report.count = 2;
  DeviceEntry merged = Device(7, LEVEL_HW_TRANSFORM_LIGHTING, "Quote \" and back\\slash");
  // The small numbers check the zero padding and the lower-case digits check the upper-case
  // output: 0x0b0c becomes 0B0C, and the bytes 0, 1 become 0001.
  merged.description.driverGuid = {0xAAAAAAAA, 0x0b0c, 0xd0e0, {0xfa, 0xfb, 0, 1, 2, 3, 4, 0xcd}};
  // A made-up handle; the report uses just the number it carries.
  merged.description.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x7FFE1234u));
  merged.description.isPrimaryDisplay = 0;
  report.devices.push_back(merged);
  // A level the layer never gives shows as its number, not as a name.
  report.devices.push_back(Device(8, 0x12u, "Odd"));
  // A platform code passed on by the layer, with bit 31 set.
  report.requests = Requests(static_cast<HRESULT>(0x887601FFu), {{LEVEL_HW_TRANSFORM_LIGHTING, 7}});

  const Json json = devinfo::ReportJson(report);
  const Json& device = json.at("devices").at(0);
  EXPECT_EQ(device.at("driverGuid"), "{AAAAAAAA-0B0C-D0E0-FAFB-0001020304CD}");
  EXPECT_EQ(device.at("monitor"), 0x7FFE1234u);
  EXPECT_EQ(device.at("isPrimaryDisplay"), 0);
  EXPECT_EQ(device.at("name"), "Quote \" and back\\slash");
  // A device without modes gives an empty array, not null and not an absent member.
  EXPECT_EQ(device.at("modes"), Json::array());
  EXPECT_EQ(json.at("devices").at(1).at("hardwareLevel"), "0x00000012");
  EXPECT_EQ(json.at("requests").at("LEVEL_HW_TRANSFORM_LIGHTING"), 7);
  // Bit 31 makes this HRESULT negative; without the cast to an unsigned value in ResultJson the
  // number would not come out as these eight digits.
  EXPECT_EQ(json.at("requests").at("D3DX_DEFAULT"), "0x887601FF");
  // Failed requests alone do not give an "error" member; that depends on report.error, which is
  // not set here.
  EXPECT_FALSE(json.contains("error"));
}

TEST(ReportJsonTest, TextIsValidJsonForNamesThatAreNotUtf8) {
  DeviceReport report;
  report.count = 1;
  // "Carte vidéo" in a Windows code page: a lone 0xE9 byte.
  report.devices.push_back(Device(0, LEVEL_HW_RASTER, "Carte vid\xE9o \\ HAL"));
  report.requests = Requests(RESULT_BAD_HANDLE);
  // Json::parse throws on text that is not valid UTF-8, so a byte let through unchanged would
  // already fail the test here.
  const Json parsed = Json::parse(devinfo::JsonText(devinfo::ReportJson(report)));
  // The one byte 0xE9 becomes the three bytes EF BF BD, which are U+FFFD in UTF-8. The hex escape
  // ends at the "o" because that is no hex digit; a letter from a to f in its place would be read
  // as part of the escape.
  EXPECT_EQ(parsed.at("devices").at(0).at("name"), "Carte vid\xEF\xBF\xBDo \\ HAL");
}

TEST(ReportJsonTest, TextPacksLongListsIntoLinesOfAtMost100Columns) {
  DeviceReport report;
  report.count = 1;
  DeviceEntry device = Device(0, LEVEL_HW_RASTER, "Many Modes");
  // Widths from 320 to 1264 in steps of 16 give 60 modes, and three rates for each give 180
  // entries with refresh.
  for (DWORD width = 320; width < 320 + 16 * 60; width += 16) {
    device.modes.push_back({width, width * 3 / 4, 32, 0});
    for (const DWORD rate : {60u, 75u, 85u}) device.modesWithRefresh.push_back({width, width * 3 / 4, 32, rate});
  }
  report.devices.push_back(device);
  report.requests = Requests(RESULT_BAD_HANDLE, {{D3DX_DEFAULT, 0}});
  const Json json = devinfo::ReportJson(report);
  const std::string text = devinfo::JsonText(json);
  EXPECT_EQ(Json::parse(text).dump(), json.dump());
  std::istringstream lines(text);
  size_t count = 0;
  // Reads the text line by line, so the width is checked on every line and not just on those with
  // modes.
  for (std::string line; std::getline(lines, line);) {
    ++count;
    EXPECT_LE(line.size(), 100u) << line;
  }
  // 240 entries, about five to a line: the lists do not take a line each.
  EXPECT_LT(count, 100u);
  // An array of objects is not packed: the device opens on its own line at indent 4 and its
  // members stand at 6. The packed modes below start two deeper, at 8.
  EXPECT_NE(text.find("\n    {\n      \"handle\": 0,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"modes\": [\n        [320, 240, 32], [336, 252, 32], "), std::string::npos)
      << text;
}

TEST(PackLinesTest, BreaksBeforeTheItemThatWouldPassTheWidth) {
  struct Case {
    std::vector<std::string> items;
    size_t width;
    const char* expected;
  };
  // In the second case "bb" ends at column 8 and would need one more for its comma, 9 in all, so
  // it stays. "cc" would end at 12, past 10, so the line breaks before it and the space of the
  // separator is dropped. An empty list still gives the indent.
  const Case cases[] = {
      {{}, 10, "  "},
      {{"aa", "bb", "cc"}, 10, "  aa, bb,\n  cc"},
      {{"aa", "bb"}, 10, "  aa, bb"},
      // An item wider than a line stands on a line of its own.
      {{"a", "0123456789ab", "b"}, 10, "  a,\n  0123456789ab,\n  b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devinfo::PackLines(c.items, ", ", 2, c.width), c.expected);
  }
}

TEST(ReportTextTest, ShowsDevicesModesAndWhereEachRequestWent) {
  const std::string text = devinfo::ReportText(ExampleReport());
  // Each piece is looked for on its own, so the order of the pieces is not checked. The spaces
  // inside them are: field values start after 22 characters and request outcomes after 32.
  const char* expectedLines[] = {
      "Devices: 1\n",
      "\nDevice 0: Example Display Adapter \\ Example HAL\n",
      "  hardware level:     LEVEL_HW_RASTER\n",
      "  driver GUID:        {00000000-0000-0000-0000-000000000000}\n",
      "  device type GUID:   {84E63DE0-46AA-11CF-816F-0000C020156E}\n",
      "  device identifier:  {11111111-2222-3333-4444-555555555555}\n",
      "  monitor:            0\n",
      "  primary display:    yes\n",
      "  modes (1):\n    640x480x16\n",
      "  modes with refresh (2):\n    640x480x16@60  640x480x16@75\n",
      "  D3DX_DEFAULT                  device 0 (Example Display Adapter \\ Example HAL)\n",
      "  LEVEL_SW_RGB                  failed, 0xC8770BBA (RESULT_BAD_HANDLE)\n",
  };
  for (const char* line : expectedLines) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
  }
}

TEST(ReportTextTest, SaysWhyThereAreNoDevicesAndEscapesControlCharacters) {
  DeviceReport failed;
  failed.error = RESULT_DEVICE_LIST_FAILED;
  failed.requests = Requests(RESULT_DEVICE_LIST_FAILED);
  // With a count of 0 the error is worded as a layer that could not be built; a report with
  // devices and an error would get the other sentence of ReportText.
  const std::string failedText = devinfo::ReportText(failed);
  EXPECT_NE(failedText.find("Devices: 0\nThe layer could not be built: 0xC8770BC5 "
                            "(RESULT_DEVICE_LIST_FAILED)\n"),
            std::string::npos)
      << failedText;

  DeviceReport report;
  report.count = 1;
  // \a is the byte 0x07 and \x1B is the escape character that starts a terminal sequence; both
  // must come out as visible text.
  report.devices.push_back(Device(0, LEVEL_HW_RASTER, "Bell\a and \x1B[2J"));
  report.requests = Requests(static_cast<HRESULT>(0x80004005u));
  const std::string text = devinfo::ReportText(report);
  EXPECT_NE(text.find("Device 0: Bell\\x07 and \\x1B[2J\n"), std::string::npos) << text;
  // Searches for the raw byte itself, so an escape character left anywhere in the output fails the
  // test, not just one in the heading.
  EXPECT_EQ(text.find('\x1B'), std::string::npos);
  EXPECT_NE(text.find("  modes (0): none\n"), std::string::npos) << text;
  // A platform code has no name of the layer's.
  EXPECT_NE(text.find("failed, 0x80004005\n"), std::string::npos) << text;
}

}  // namespace
