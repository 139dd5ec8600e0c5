/*
 * Puts into words why the setup dialog lists a device, mode or driver report, or leaves it out.
 * ExplainReport judges the devices first, with each device's modes directly after its own verdict,
 * and the driver reports last, because DriverOfferOf reads the finished device verdicts. The yes
 * or no comes from SetupDeviceOffer and SetupModeOffer and from the fate the layer recorded; the
 * helpers choose the sentence for it. Mode reasons also depend on ModeTableInUse, so the text
 * describes the table in use at the time of the call.
 */
#include "tools/devinfo/setup_explanation.h"

#include "enum/setup_offer.h"
#include "tools/devinfo/report_terms.h"

namespace devinfo {
namespace {

const Offer kOffered = {true, ""};

Offer NotOffered(std::string reason) { return {false, std::move(reason)}; }

// A record without a call name gets a general phrase, since a std::string cannot be built from a
// null pointer. The name "memory" stands for no platform call, so its text leaves out the result
// code.
std::string CallText(const DriverReportRecord& record) {
  const std::string call = record.call != nullptr ? record.call : "a platform call";
  if (call == "memory") return "the layer ran out of memory";
  return call + " returned " + CodeText(record.result);
}

// Why a report that the layer took up is not offered when the layer as a
// whole could not be built.
std::string BuildFailure(const EnumDiagnostics& build) {
  // A failed enumeration is named before any single report, as it cost the layer its list. The
  // test of enumerated comes first so that enumerateResult counts only when the enumeration ran.
  if (build.enumerated && FAILED(build.enumerateResult)) {
    return "DirectDrawEnumerateExA returned " + CodeText(build.enumerateResult) +
           ", so the layer has no device list";
  }
  for (size_t i = 0; i < build.reports.size(); ++i) {
    // The first failed report is enough. Its number counts from 0, like DriverExplanation::report,
    // so the reader can find it in the list of drivers.
    if (build.reports[i].fate == DriverReportFate::kFailed) {
      return "report " + std::to_string(i) + " failed, and with it the layer's whole device list";
    }
  }
  return "the layer could not be built: " + CodeText(build.buildResult);
}

// Three things must hold: the build was attempted, it succeeded, and report.error holds no
// failure. The last also covers a layer that was built but whose devices could not be read.
bool Built(const DeviceReport& report) {
  return report.build.attempted && SUCCEEDED(report.build.buildResult) && SUCCEEDED(report.error);
}

// The verdict is SetupDeviceOffer's, from the handle and the level. Only kNotHardware leaves the
// switch, and the level then picks the wording: software rasterizer, null device, or the bare
// level in hex for a value not known here.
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

// The device's verdict goes first: a mode of an unlisted device is refused for that reason,
// whatever its size. The index must be the position in the device's plain list, because the
// dialog's limit counts positions there.
Offer ModeOfferOf(const Offer& device, DWORD index, const VideoMode& mode) {
  if (!device.offered) return NotOffered("its device is not listed");
  switch (SetupModeOffer(index, mode)) {
    case ModeOffer::kListed:
      return kOffered;
    case ModeOffer::kBeyondModeLimit:
      return NotOffered("beyond the first " + std::to_string(FetchedModeLimit()) +
                        " modes of the device's list, which are all the dialog looks at");
    case ModeOffer::kNotAllowed:
      break;
  }
  // Reached for kNotAllowed alone. The reason names the table that refused the mode, either the
  // Modes= line or the built-in one.
  if (ModeTableInUse().modes.fromTeam) return NotOffered("not in the game's Modes= line");
  return NotOffered("not one of the game's six modes");
}

// Puts the separator before every item but the first, so no comma trails: three items a, b and c
// give "a, b, c", and an empty list gives an empty text.
std::string ListText(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
  return text;
}

// The entries as Modes= names them, each desktop entry with the size it
// stands for now.
std::vector<std::string> TableTexts(const ModeTableUse& use) {
  std::vector<std::string> texts;
  const ModeTable& table = use.modes.table;
  for (int i = 0; i < table.count; ++i) {
    const AllowedMode& entry = table.entries[i];
    std::string text = ModeEntryText(entry);
    // A desktop entry takes its width and height from the desktop but keeps its own bit depth. A
    // desktop width of 0 marks the size as unknown, and the text then says that the entry stands
    // for no mode.
    if (IsDesktopEntry(entry)) {
      text += use.desktopWidth == 0 ? " (the desktop's size is not known: none)"
                                    : " (" + ModeText(use.desktopWidth, use.desktopHeight, entry.bitsPerPixel) + ")";
    }
    texts.push_back(text);
  }
  return texts;
}

// Why a listed device offers no mode: what the driver lists against what
// the table holds, and the two ways to a mode the player can choose.
std::string WhyNoMode(const DeviceExplanation& device) {
  // Expects a listed device whose mode list is complete and holds no offered mode; the sentences
  // below would be untrue for any other.
  const ModeTableUse& use = ModeTableInUse();
  const std::string table = use.modes.fromTeam ? "the game's Modes= line" : "the game's six modes";
  std::string why;
  if (device.modes.empty()) {
    why = "the driver lists no display mode at all";
  } else {
    // Separates two causes: the driver has a mode of the table but too far down its list, or it
    // has none of them at all.
    bool allowedBeyond = false;
    std::vector<std::string> listed;
    for (const ModeExplanation& mode : device.modes) {
      const VideoMode& m = mode.mode;
      // Names at most eight modes while the count stays exact: for 12 modes the text begins "the
      // driver lists 12 modes (", names eight and closes with ", ...)".
      if (listed.size() < 8) listed.push_back(ModeText(m.width, m.height, m.bitsPerPixel));
      // Position and table are tested apart here, because the stored offer of a mode beyond the
      // limit does not tell whether the table would have allowed it.
      allowedBeyond = allowedBeyond || (mode.index >= static_cast<DWORD>(FetchedModeLimit()) && IsAllowedMode(m));
    }
    const size_t count = device.modes.size();
    why = "the driver lists " + std::to_string(count) + (count == 1 ? " mode (" : " modes (") + ListText(listed) +
          (count > listed.size() ? ", ...)" : ")");
    if (allowedBeyond) {
      why += "; those of " + table + " stand beyond the first " + std::to_string(FetchedModeLimit()) +
             ", which are all the dialog looks at";
    } else {
      why += count == 1 ? ", which is not in " + table : ", none of which is in " + table;
    }
  }
  why += " (" + ListText(TableTexts(use)) + ").";
  why += " A Modes= line in [Setup] of setup.ini naming one of the driver's modes would offer it.";
  why += " Under Wine, a plain X screen lists its own size only; Wine's virtual desktop (winecfg, Graphics)"
         " lists the usual modes up to its size.";
  return why;
}

// Needs explanation.devices filled already, one entry for each of report.devices and in the same
// order. The record's own fate is the most exact reason and is tried first; the state of the whole
// layer and the report's devices matter only for a report that became a device.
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
      // A record that names itself as the target gives no other report to point to, so the number
      // is left out.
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
    // The device stores its report as a signed number, hence the cast; a negative one matches no
    // driver.
    if (report.devices[i].report != static_cast<long>(index)) continue;
    // One listed device is enough for the driver to count as offered, so the rest need no look.
    if (explanation.devices[i].offer.offered) return kOffered;
    const DWORD level = report.devices[i].description.hardwareLevel;
    // Remembers that a hardware device was present though not listed. After the loop this tells a
    // driver cut off by the device limit from one without any hardware device.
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
    bool anyOffered = false;
    // The counter is a DWORD because it is also the index handed to SetupModeOffer and stored with
    // the mode.
    for (DWORD i = 0; i < device.modes.size(); ++i) {
      entry.modes.push_back({i, device.modes[i], ModeOfferOf(entry.offer, i, device.modes[i])});
      anyOffered = anyOffered || entry.modes.back().offer.offered;
    }
    // Runs after the loop because WhyNoMode reads entry.modes. A listed device with an empty mode
    // list comes here too, as anyOffered then stays false.
    if (entry.offer.offered && !anyOffered) entry.whyNoMode = WhyNoMode(entry);
    explanation.devices.push_back(std::move(entry));
  }
  const ModeTableUse& table = ModeTableInUse();
  explanation.modeTableSource = table.modes.fromTeam
                                    ? "setup.ini's Modes= line " + std::to_string(table.modes.line)
                                    : "the built-in six (no Modes= line in setup.ini)";
  explanation.modeTable = TableTexts(table);
  explanation.driversComplete = report.build.complete;
  for (size_t i = 0; i < report.build.reports.size(); ++i) {
    // Passes the explanation while it is still being built; its devices are complete by now, and
    // DriverOfferOf reads nothing else of it.
    explanation.drivers.push_back({i, DriverOfferOf(report, explanation, i)});
  }

  // Counts listed devices, including those without a mode to choose, so the number in the summary
  // can be above the number of usable ones.
  size_t offered = 0;
  for (const DeviceExplanation& device : explanation.devices)
    offered += device.offer.offered ? 1 : 0;
  if (!report.build.attempted) {
    explanation.summary = "The layer could not be started: " + CodeText(report.error) + ".";
  } else if (FAILED(report.build.buildResult)) {
    // An enumeration that succeeded without a single record gets its own sentence, since
    // BuildFailure would find no failed call or report to name and could give only the build's
    // code.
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
    // A failure after the build is added to the summary rather than replacing it, because the
    // layer itself was built.
    if (FAILED(report.error)) {
      explanation.summary += " Reading the devices failed: " + CodeText(report.error) + ".";
    }
  }
  return explanation;
}

}  // namespace devinfo
