// What devinfo learns from the enumeration layer, gathered through the
// layer's six public functions, so that the report shows exactly what a
// caller of the layer (the setup dialog) would see; and, to explain what is
// missing, the layer's own account of its build (enum/enum_diagnostics.h).
#ifndef TOOLS_DEVINFO_DEVICE_REPORT_H_
#define TOOLS_DEVINFO_DEVICE_REPORT_H_

#include <vector>

#include "enum/d3dx.h"
#include "enum/enum_diagnostics.h"

namespace devinfo {

// One device: its description as the layer copies it out, and both of its
// mode lists in the layer's order.
struct DeviceEntry {
  DeviceDescription description;
  std::vector<VideoMode> modes;             // flags 0; refreshRate is 0
  std::vector<VideoMode> modesWithRefresh;  // VIDEOMODE_WITH_REFRESH
  // Index in DeviceReport::build.reports of the driver report that made the
  // device's DirectDraw device; -1 when the layer does not say.
  long report = -1;
};

// What one request value maps to: the handle of the description the layer
// copied for it, or the failure the layer returned.
struct RequestOutcome {
  DWORD request;
  HRESULT result;
  DWORD handle;  // meaningful only when result is RESULT_OK
};

// The request values in the order they are reported: D3DX_DEFAULT, then the
// hardware levels from the most hardware to the least.
constexpr DWORD kRequestValues[] = {D3DX_DEFAULT,       LEVEL_HW_TRANSFORM_LIGHTING, LEVEL_HW_RASTER,
                                    LEVEL_SW_RGB,       LEVEL_SW_REFERENCE,          LEVEL_NULL_DEVICE};

struct DeviceReport {
  DWORD count = 0;
  // RESULT_OK, or why the layer could not be started or built; then count
  // is 0 and there are no devices. Also set, with the devices read so far,
  // should a device or a mode of a built layer fail to read.
  HRESULT error = RESULT_OK;
  std::vector<DeviceEntry> devices;
  std::vector<RequestOutcome> requests;  // one per kRequestValues entry, same order
  // The layer's account of the build the devices come from (or of the last
  // attempt, when it failed); its device pointers are cleared.
  EnumDiagnostics build;
};

// Starts the layer (D3DXInitialize), reads every device, its two mode lists
// and every request, and shuts the layer down again (D3DXUninitialize) when
// it was started. Whatever the layer answers becomes part of the report;
// nothing here fails.
DeviceReport GatherDeviceReport();

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_DEVICE_REPORT_H_
