/*
 * Writes a device report as plain text in two forms: ReportText lists the devices and where each
 * request went, and ExplanationText tells what the setup dialog offers. The second gets its
 * answers from ExplainReport and takes device names and driver records from the report itself by
 * index, so both must describe the same report. Small helpers build the fields and groups, and
 * PackLines wraps the lists at kWidth. Device names and driver descriptions go through Printable
 * before they join the text.
 */
#include "tools/devinfo/report_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/devinfo/report_terms.h"
#include "tools/devinfo/setup_explanation.h"

namespace devinfo {
namespace {

constexpr size_t kWidth = 80;

// Taking the array by reference keeps its size known, so sizeof gives 256 and not the size of a
// pointer. A name without a zero byte is used to its full length.
std::string PrintableName(const char (&name)[256]) {
  return Printable(std::string(name, std::find(name, name + sizeof(name), '\0')));
}

std::string LevelText(DWORD level) {
  const std::string name = RequestName(level);
  // RequestName has a name for D3DX_DEFAULT as well, but that is a request value, so it is shown
  // as a number here.
  return name.empty() || level == D3DX_DEFAULT ? HexCode(level) + " (not a hardware level)" : name;
}

std::string Field(const std::string& label, const std::string& value) {
  std::string line = "  " + label + ":";
  // Values line up at column 22: "  monitor:" has 10 characters and gets 12 spaces. A longer label
  // pushes its value right and still keeps one space after the colon.
  line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
  return line + value + "\n";
}

std::string ModeList(const std::string& label, const std::vector<VideoMode>& modes,
                     bool withRefresh) {
  std::string text = "  " + label + " (" + std::to_string(modes.size()) + ")";
  // Returns early because PackLines would give a line of four spaces for an empty list.
  if (modes.empty()) return text + ": none\n";
  std::vector<std::string> items;
  for (const VideoMode& mode : modes) {
    std::string item = ModeText(mode.width, mode.height, mode.bitsPerPixel);
    if (withRefresh) item += "@" + std::to_string(mode.refreshRate);
    items.push_back(item);
  }
  return text + ":\n" + PackLines(items, "  ", 4, kWidth) + "\n";
}

std::string DeviceText(const DeviceEntry& device) {
  const DeviceDescription& d = device.description;
  std::string text = "Device " + std::to_string(d.handle) + ": " + PrintableName(d.name) + "\n";
  text += Field("hardware level", LevelText(d.hardwareLevel));
  text += Field("driver GUID", GuidText(d.driverGuid));
  text += Field("device type GUID", GuidText(d.deviceTypeGuid));
  text += Field("device identifier", GuidText(d.deviceIdentifier));
  text += Field("monitor", std::to_string(MonitorNumber(d.monitor)));
  text += Field("primary display", d.isPrimaryDisplay != 0 ? "yes" : "no");
  text += ModeList("modes", device.modes, false);
  text += ModeList("modes with refresh", device.modesWithRefresh, true);
  return text;
}

std::string OfferText(const Offer& offer) {
  return offer.offered ? "offered" : "not offered: " + offer.reason;
}

std::string DriverText(const DriverReportRecord& record, size_t index, const Offer& offer) {
  std::string text = "  report " + std::to_string(index) + ": " + Printable(record.description) +
                     " (" + (record.hasGuid ? GuidText(record.guid) : std::string("no GUID")) +
                     ", monitor " + std::to_string(MonitorNumber(record.monitor)) + ")\n";
  return text + "    " + OfferText(offer) + "\n";
}

// Splits a sentence so that PackLines can wrap it between words. Empty pieces are skipped, so a
// run of spaces counts as one.
std::vector<std::string> Words(const std::string& sentence) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < sentence.size()) {
    const size_t space = sentence.find(' ', start);
    const size_t end = space == std::string::npos ? sentence.size() : space;
    if (end > start) words.push_back(sentence.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The modes of an offered device, grouped: those offered, then those not
// offered by reason, each group in the order of the list.
std::string ModesText(const DeviceExplanation& device) {
  // The empty reason stands for the offered modes. Placing it first puts their group at the top
  // and makes it exist even when no mode is offered. Grouping goes by the reason alone, so an
  // offered mode must have an empty one.
  std::vector<std::string> reasons = {""};
  for (const ModeExplanation& mode : device.modes) {
    // A linear search keeps the reasons in the order in which the list first shows them, which a
    // sorted set would not.
    if (std::find(reasons.begin(), reasons.end(), mode.offer.reason) == reasons.end()) {
      reasons.push_back(mode.offer.reason);
    }
  }
  std::string text;
  for (const std::string& reason : reasons) {
    std::vector<std::string> items;
    for (const ModeExplanation& mode : device.modes) {
      if (mode.offer.reason != reason) continue;
      const VideoMode& m = mode.mode;
      items.push_back(ModeText(m.width, m.height, m.bitsPerPixel) + " (mode " + std::to_string(mode.index) + ")");
    }
    // Just the first group can be empty, since each other reason was taken from a mode in the
    // list.
    if (reason.empty() && items.empty()) {
      text += "    no mode offered\n";
      if (!device.whyNoMode.empty()) text += PackLines(Words("why: " + device.whyNoMode), " ", 6, kWidth) + "\n";
    } else if (reason.empty()) {
      text += "    modes offered:\n" + PackLines(items, ", ", 6, kWidth) + "\n";
    } else {
      text += "    modes not offered, " + reason + ":\n" + PackLines(items, ", ", 6, kWidth) + "\n";
    }
  }
  return text;
}

}  // namespace

std::string ExplanationText(const DeviceReport& report) {
  const Explanation explanation = ExplainReport(report);
  std::string text = "What the setup dialog offers\n" + explanation.summary + "\n";
  // A copy, because the last entry gets a full stop. Adding it to the item instead of the finished
  // text lets PackLines count it in the line's width.
  std::vector<std::string> table = explanation.modeTable;
  if (!table.empty()) table.back() += ".";
  text += "The game's modes, from " + explanation.modeTableSource + ":\n" + PackLines(table, ", ", 2, kWidth) + "\n";
  text += "\nDirectDraw driver reports (" + std::to_string(explanation.drivers.size()) + "):\n";
  if (explanation.drivers.empty()) text += "  none\n";
  for (const DriverExplanation& driver : explanation.drivers) {
    text += DriverText(report.build.reports[driver.report], driver.report, driver.offer);
  }
  if (!explanation.driversComplete) {
    text += "  (the layer could not keep a record of every report)\n";
  }
  text += "\nDevices (" + std::to_string(explanation.devices.size()) + "):\n";
  if (explanation.devices.empty()) text += "  none\n";
  for (size_t i = 0; i < explanation.devices.size(); ++i) {
    const DeviceExplanation& device = explanation.devices[i];
    // Device i of the explanation is taken to be device i of the report; the name is stored just
    // in the report.
    text += "  device " + std::to_string(device.handle) + ": " +
            PrintableName(report.devices[i].description.name) + "\n    " +
            OfferText(device.offer) + "\n";
    if (device.offer.offered) text += ModesText(device);
  }
  return text;
}

std::string ReportText(const DeviceReport& report) {
  std::string text = "Devices: " + std::to_string(report.count) + "\n";
  if (FAILED(report.error)) {
    // An error with a count above 0 came after devices were found, so it is worded as a failure to
    // read them.
    text += (report.count == 0 ? "The layer could not be built: " : "Reading the devices failed: ") +
            CodeText(report.error) + "\n";
  }
  for (const DeviceEntry& device : report.devices) text += "\n" + DeviceText(device);
  text += "\nRequests:\n";
  for (const RequestOutcome& outcome : report.requests) {
    std::string line = "  " + RequestName(outcome.request);
    // Resizing pads a short line but also cuts a long one, so a request name may have at most 29
    // characters to keep a space after it. LEVEL_HW_TRANSFORM_LIGHTING, the longest known name,
    // has 27.
    line.resize(32, ' ');
    if (FAILED(outcome.result)) {
      text += line + "failed, " + CodeText(outcome.result) + "\n";
      continue;
    }
    line += "device " + std::to_string(outcome.handle);
    // The name is looked up by handle, because a handle need not equal the device's position in
    // the list. If no device has it, the line shows the number alone.
    for (const DeviceEntry& device : report.devices) {
      if (device.description.handle == outcome.handle) {
        line += " (" + PrintableName(device.description.name) + ")";
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace devinfo
