// The enumeration layer's public interface: six flat functions, the records
// they hand out, device handles and hardware levels.
//
// Everything runs on the caller's thread; the layer is not thread-safe.
// Nothing returned points into the layer: callers receive copies.
#ifndef ENUM_D3DX_H_
#define ENUM_D3DX_H_

#include <cstdint>

#include "base/d3dx_result.h"
#include "base/hardware_levels.h"
#include "platform/platform.h"

// Mode list selector: bit 0 set selects the (mode, refresh rate) pair list;
// every other bit is ignored.
constexpr DWORD VIDEOMODE_WITH_REFRESH = 0x00000001u;

struct DeviceDescription {
  DWORD handle;
  DWORD hardwareLevel;
  GUID driverGuid;
  GUID deviceTypeGuid;
  GUID deviceIdentifier;
  char name[256];
  HMONITOR monitor;
  DWORD isPrimaryDisplay;
};

struct VideoMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  DWORD refreshRate;
};

// Creates the layer's state, unbuilt; a second call does nothing.
HRESULT D3DXInitialize();
// Tears the state down, however often D3DXInitialize ran.
HRESULT D3DXUninitialize();
// Number of devices; 0 on any failure. The first query enumerates the machine.
DWORD D3DXQueryDeviceCount();
// Copies the description of `handle` (a device or a request) into
// *description; on failure the record is left untouched.
HRESULT D3DXGetDeviceDescription(DWORD handle, DeviceDescription* description);
// Number of entries of the device's plain or pair mode list; 0 on any failure.
DWORD D3DXQueryVideoModeCount(DWORD handle, DWORD flags);
// Copies entry `index` of the selected mode list into *mode. An empty list
// succeeds without touching the record; on failure it is left untouched.
HRESULT D3DXGetVideoMode(DWORD handle, DWORD flags, DWORD index, VideoMode* mode);

#endif  // ENUM_D3DX_H_
