#include "tools/devinfo/device_report.h"

#include <cstring>
#include <utility>

namespace devinfo {
namespace {

// Entries 0 .. count-1 of one mode list. The first entry the layer refuses
// ends the list with its result.
HRESULT ReadModes(DWORD handle, DWORD flags, std::vector<VideoMode>* modes) {
  const DWORD count = D3DXQueryVideoModeCount(handle, flags);
  modes->reserve(count);
  for (DWORD index = 0; index < count; ++index) {
    VideoMode mode = {};
    const HRESULT result = D3DXGetVideoMode(handle, flags, index, &mode);
    if (FAILED(result)) return result;
    modes->push_back(mode);
  }
  return RESULT_OK;
}

HRESULT ReadDevice(DWORD handle, std::vector<DeviceEntry>* devices) {
  DeviceEntry device;
  // The name's bytes after its terminator carry nothing; zero them so that
  // no stale byte of this process ever reaches the report.
  std::memset(&device.description, 0, sizeof(device.description));
  HRESULT result = D3DXGetDeviceDescription(handle, &device.description);
  if (SUCCEEDED(result)) result = ReadModes(handle, 0, &device.modes);
  if (SUCCEEDED(result)) result = ReadModes(handle, VIDEOMODE_WITH_REFRESH, &device.modesWithRefresh);
  device.report = ReportOfDevice(handle);
  if (SUCCEEDED(result)) devices->push_back(std::move(device));
  return result;
}

RequestOutcome ReadRequest(DWORD request) {
  DeviceDescription description;
  std::memset(&description, 0, sizeof(description));
  const HRESULT result = D3DXGetDeviceDescription(request, &description);
  return {request, result, SUCCEEDED(result) ? description.handle : 0};
}

}  // namespace

DeviceReport GatherDeviceReport() {
  DeviceReport report;
  const HRESULT started = D3DXInitialize();
  if (FAILED(started)) {
    report.error = started;
  } else {
    report.count = D3DXQueryDeviceCount();
    if (report.count == 0) {
      // The count gives 0 for a failed build as well as for a machine
      // without devices. A description runs the build again and returns its
      // failure before it looks at the handle; a built layer without a
      // device on the primary display answers RESULT_BAD_HANDLE instead.
      DeviceDescription probe;
      const HRESULT built = D3DXGetDeviceDescription(D3DX_DEFAULT, &probe);
      if (FAILED(built) && built != RESULT_BAD_HANDLE) {
        report.error = built;
      } else {
        // A build that failed once may have worked on the second attempt.
        report.count = D3DXQueryDeviceCount();
      }
    }
    for (DWORD handle = 0; handle < report.count && SUCCEEDED(report.error); ++handle) {
      report.error = ReadDevice(handle, &report.devices);
    }
  }
  for (const DWORD request : kRequestValues) report.requests.push_back(ReadRequest(request));
  if (SUCCEEDED(started)) {
    // Every request of a failed layer tried the build again; the account
    // is that of the last attempt, which met the same machine.
    report.build = LatestEnumDiagnostics();
    for (DriverReportRecord& record : report.build.reports) record.device = nullptr;
    D3DXUninitialize();
  }
  return report;
}

}  // namespace devinfo
