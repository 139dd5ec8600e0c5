// Why the setup dialog offers what it offers: for every DirectDraw driver
// report, every device and every mode of the plain lists, whether the dialog
// lists it and, if not, the reason. The rules are the dialog's own
// (enum/setup_offer.h) and the layer's account of its build; nothing here
// decides anew what the dialog or the layer decides.
#ifndef TOOLS_DEVINFO_SETUP_EXPLANATION_H_
#define TOOLS_DEVINFO_SETUP_EXPLANATION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "tools/devinfo/device_report.h"

namespace devinfo {

struct Offer {
  bool offered = false;
  std::string reason;  // empty when offered
};

struct ModeExplanation {
  DWORD index = 0;  // in the device's plain mode list
  VideoMode mode = {};
  Offer offer;
};

struct DeviceExplanation {
  DWORD handle = 0;
  Offer offer;
  std::vector<ModeExplanation> modes;  // the plain list, in its order
  // For a listed device of which no mode is offered: why, and what would
  // offer one. Empty otherwise.
  std::string whyNoMode;
};

struct DriverExplanation {
  size_t report = 0;  // index in DeviceReport::build.reports
  Offer offer;
};

struct Explanation {
  // One sentence on the layer as a whole: built with how many devices, or
  // why it could not be.
  std::string summary;
  // The mode table the dialog goes by (enum/setup_offer.h's, as
  // UseModeTable was last given it): where it comes from, and its entries.
  std::string modeTableSource;
  std::vector<std::string> modeTable;
  // False when the layer dropped records it could not store.
  bool driversComplete = true;
  std::vector<DriverExplanation> drivers;
  std::vector<DeviceExplanation> devices;  // in the order of the report's
};

Explanation ExplainReport(const DeviceReport& report);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_SETUP_EXPLANATION_H_
