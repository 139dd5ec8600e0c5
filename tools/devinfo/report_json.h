// devinfo --json: the device report as one JSON object,
//   {"count", ["error",] "devices": [{"handle", "hardwareLevel", "name",
//    "driverGuid", "deviceTypeGuid", "deviceIdentifier", "monitor",
//    "isPrimaryDisplay", "modes", "modesWithRefresh"}...], "requests"}
// with members in that order. A failure code is a string "0xC8770BBA";
// "error" is there only when the report has one.
#ifndef TOOLS_DEVINFO_REPORT_JSON_H_
#define TOOLS_DEVINFO_REPORT_JSON_H_

#include <string>

#include <nlohmann/json.hpp>

#include "tools/devinfo/device_report.h"

namespace devinfo {

nlohmann::ordered_json ReportJson(const DeviceReport& report);

// devinfo --explain --json: the report above, and after its members
//   "summary", "drivers": [{"report", "guid" (null for none), "description",
//   "monitor", "offered", ["reason"]}...], ["driversComplete": false,]
// and in each device "offered", ["reason",] "modeOffers": [{"index",
// "mode": [w, h, bpp], "offered", ["reason"]}...] for its plain list. A
// reason is there only when the dialog does not offer the thing. devinfo
// adds "setupFile" last (setup_check.h).
nlohmann::ordered_json ExplainedReportJson(const DeviceReport& report);

// The JSON text of `value` for people as well as programs: a member or an
// object per line, indented by two, and arrays of numbers and of short
// arrays packed into lines of at most 100 columns. Text that is not UTF-8
// (a driver's description in a code page) is written with U+FFFD in place
// of the bytes it cannot carry. Ends with a newline.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_REPORT_JSON_H_
