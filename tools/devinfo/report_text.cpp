#include "tools/devinfo/report_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/devinfo/report_terms.h"

namespace devinfo {
namespace {

constexpr size_t kWidth = 80;

std::string CodeText(HRESULT result) {
  const std::string name = ResultName(result);
  const std::string hex = HexCode(static_cast<uint32_t>(result));
  return name.empty() ? hex : hex + " (" + name + ")";
}

std::string PrintableName(const char (&name)[256]) {
  std::string text;
  for (const char* c = name; c != name + sizeof(name) && *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      text += escaped;
    } else {
      text += *c;
    }
  }
  return text;
}

std::string LevelText(DWORD level) {
  const std::string name = RequestName(level);
  return name.empty() || level == D3DX_DEFAULT ? HexCode(level) + " (not a hardware level)" : name;
}

std::string Field(const std::string& label, const std::string& value) {
  std::string line = "  " + label + ":";
  line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
  return line + value + "\n";
}

std::string ModeList(const std::string& label, const std::vector<VideoMode>& modes,
                     bool withRefresh) {
  std::string text = "  " + label + " (" + std::to_string(modes.size()) + ")";
  if (modes.empty()) return text + ": none\n";
  std::vector<std::string> items;
  for (const VideoMode& mode : modes) {
    std::string item = std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                       std::to_string(mode.bitsPerPixel);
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

}  // namespace

std::string ReportText(const DeviceReport& report) {
  std::string text = "Devices: " + std::to_string(report.count) + "\n";
  if (FAILED(report.error)) {
    text += (report.count == 0 ? "The layer could not be built: " : "Reading the devices failed: ") +
            CodeText(report.error) + "\n";
  }
  for (const DeviceEntry& device : report.devices) text += "\n" + DeviceText(device);
  text += "\nRequests:\n";
  for (const RequestOutcome& outcome : report.requests) {
    std::string line = "  " + RequestName(outcome.request);
    line.resize(32, ' ');
    if (FAILED(outcome.result)) {
      text += line + "failed, " + CodeText(outcome.result) + "\n";
      continue;
    }
    line += "device " + std::to_string(outcome.handle);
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
