#include "tools/devinfo/setup_explanation.h"

#include "enum/setup_offer.h"
#include "tools/devinfo/report_terms.h"

namespace devinfo {
namespace {

const Offer kOffered = {true, ""};

Offer NotOffered(std::string reason) { return {false, std::move(reason)}; }

std::string CallText(const DriverReportRecord& record) {
  const std::string call = record.call != nullptr ? record.call : "a platform call";
  if (call == "memory") return "the layer ran out of memory";
  return call + " returned " + CodeText(record.result);
}

// Why a report that the layer took up is not offered when the layer as a
// whole could not be built.
std::string BuildFailure(const EnumDiagnostics& build) {
  if (build.enumerated && FAILED(build.enumerateResult)) {
    return "DirectDrawEnumerateExA returned " + CodeText(build.enumerateResult) +
           ", so the layer has no device list";
  }
  for (size_t i = 0; i < build.reports.size(); ++i) {
    if (build.reports[i].fate == DriverReportFate::kFailed) {
      return "report " + std::to_string(i) + " failed, and with it the layer's whole device list";
    }
  }
  return "the layer could not be built: " + CodeText(build.buildResult);
}

bool Built(const DeviceReport& report) {
  return report.build.attempted && SUCCEEDED(report.build.buildResult) && SUCCEEDED(report.error);
}

Offer DeviceOfferOf(const DeviceDescription& device) {
  switch (SetupDeviceOffer(device.handle, device.hardwareLevel)) {
    case DeviceOffer::kListed:
      return kOffered;
    case DeviceOffer::kBeyondDeviceLimit:
      return NotOffered("beyond the first " + std::to_string(kMaxDescribedDevices) +
                        " devices, which are all the dialog looks at");
    case DeviceOffer::kNotHardware:
      break;
  }
  const char* tail = "; the dialog lists only hardware devices";
  if (device.hardwareLevel == LEVEL_SW_RGB || device.hardwareLevel == LEVEL_SW_REFERENCE) {
    return NotOffered(std::string("a software rasterizer") + tail);
  }
  if (device.hardwareLevel == LEVEL_NULL_DEVICE)
    return NotOffered(std::string("the null device") + tail);
  return NotOffered("level " + HexCode(device.hardwareLevel) + " is no hardware level" + tail);
}

Offer ModeOfferOf(const Offer& device, DWORD index, const VideoMode& mode) {
  if (!device.offered) return NotOffered("its device is not listed");
  switch (SetupModeOffer(index, mode)) {
    case ModeOffer::kListed:
      return kOffered;
    case ModeOffer::kBeyondModeLimit:
      return NotOffered("beyond the first " + std::to_string(kMaxFetchedModes) +
                        " modes of the device's list, which are all the dialog looks at");
    case ModeOffer::kNotAllowed:
      break;
  }
  return NotOffered("not one of the game's six modes");
}

Offer DriverOfferOf(const DeviceReport& report, const Explanation& explanation, size_t index) {
  const DriverReportRecord& record = report.build.reports[index];
  switch (record.fate) {
    case DriverReportFate::kNotCreated:
      return NotOffered("the driver could not be created (" + CallText(record) +
                        "); the layer left it out");
    case DriverReportFate::kNoIdentifier:
      return NotOffered("the adapter's identifier could not be read (" + CallText(record) +
                        "); the layer left it out");
    case DriverReportFate::kMerged:
      if (record.mergedInto == index)
        return NotOffered("merged into an earlier report of the same adapter");
      return NotOffered("merged into report " + std::to_string(record.mergedInto) +
                        ", an earlier report of the same adapter");
    case DriverReportFate::kFailed:
      return NotOffered("it failed (" + CallText(record) +
                        "), and with it the layer's whole device list");
    case DriverReportFate::kUnfinished:
      return NotOffered("the enumeration ended before the layer decided on it");
    case DriverReportFate::kDevice:
      break;
  }
  if (!Built(report)) return NotOffered(BuildFailure(report.build));
  bool hardware = false;
  for (size_t i = 0; i < report.devices.size(); ++i) {
    if (report.devices[i].report != static_cast<long>(index)) continue;
    if (explanation.devices[i].offer.offered) return kOffered;
    const DWORD level = report.devices[i].description.hardwareLevel;
    hardware = hardware || level == LEVEL_HW_RASTER || level == LEVEL_HW_TRANSFORM_LIGHTING;
  }
  if (hardware) {
    return NotOffered("its hardware devices are beyond the first " +
                      std::to_string(kMaxDescribedDevices) + " devices");
  }
  return NotOffered("Direct3D reports no hardware device (HAL or T&L HAL) for it");
}

}  // namespace

Explanation ExplainReport(const DeviceReport& report) {
  Explanation explanation;
  for (const DeviceEntry& device : report.devices) {
    DeviceExplanation entry;
    entry.handle = device.description.handle;
    entry.offer = DeviceOfferOf(device.description);
    for (DWORD i = 0; i < device.modes.size(); ++i) {
      entry.modes.push_back({i, device.modes[i], ModeOfferOf(entry.offer, i, device.modes[i])});
    }
    explanation.devices.push_back(std::move(entry));
  }
  explanation.driversComplete = report.build.complete;
  for (size_t i = 0; i < report.build.reports.size(); ++i) {
    explanation.drivers.push_back({i, DriverOfferOf(report, explanation, i)});
  }

  size_t offered = 0;
  for (const DeviceExplanation& device : explanation.devices)
    offered += device.offer.offered ? 1 : 0;
  if (!report.build.attempted) {
    explanation.summary = "The layer could not be started: " + CodeText(report.error) + ".";
  } else if (FAILED(report.build.buildResult)) {
    if (report.build.reports.empty() && report.build.enumerated &&
        SUCCEEDED(report.build.enumerateResult)) {
      explanation.summary =
          "DirectDrawEnumerateExA reported no driver, so the layer could not be built.";
    } else {
      explanation.summary = "No device is offered: " + BuildFailure(report.build) + ".";
    }
  } else {
    explanation.summary = "The layer was built with " + std::to_string(report.count) +
                          (report.count == 1 ? " device" : " devices") + "; the dialog offers " +
                          std::to_string(offered) + ".";
    if (FAILED(report.error)) {
      explanation.summary += " Reading the devices failed: " + CodeText(report.error) + ".";
    }
  }
  return explanation;
}

}  // namespace devinfo
