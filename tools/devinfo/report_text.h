// devinfo's default output: the device report as text for a person at a
// terminal. Its layout is for reading, not parsing; scripts use --json.
#ifndef TOOLS_DEVINFO_REPORT_TEXT_H_
#define TOOLS_DEVINFO_REPORT_TEXT_H_

#include <string>

#include "tools/devinfo/device_report.h"

namespace devinfo {

// Control characters of a device name are written as \xNN, so that a
// driver's text cannot move the cursor or change the terminal's state.
std::string ReportText(const DeviceReport& report);

// devinfo --explain: every driver report, every device and each mode of an
// offered device, with whether the setup dialog offers it and, if not, why.
std::string ExplanationText(const DeviceReport& report);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_REPORT_TEXT_H_
