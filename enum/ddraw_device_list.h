// The layer's picture of the machine's DirectDraw devices: one node per
// display adapter (reports of the same adapter are merged), with its
// DirectDraw and Direct3D interfaces, its descriptions, the hardware Direct3D
// device types it offers and its display modes.
//
// The constructor runs the whole enumeration. On the way it marks in the
// CHelInfo it is given which software rasterizers Direct3D offers.
#ifndef ENUM_DDRAW_DEVICE_LIST_H_
#define ENUM_DDRAW_DEVICE_LIST_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "base/d3du_list.h"
#include "enum/video_mode_list.h"
#include "platform/platform.h"

class CHelInfo;

// One DirectDraw device. Owns its interfaces (one reference each), its
// texts, its GUID copy and its modes; destruction gives them all back,
// Direct3D before DirectDraw.
class CDDrawDeviceNode : public CD3duAlloc {
 public:
  CDDrawDeviceNode() = default;
  ~CDDrawDeviceNode();
  CDDrawDeviceNode(const CDDrawDeviceNode&) = delete;
  CDDrawDeviceNode& operator=(const CDDrawDeviceNode&) = delete;

  CDDrawDeviceNode* next = nullptr;
  // 1 for the primary display driver (the report without a GUID).
  uint32_t isPrimaryDisplay = 0;
  // The GUID of a later report of the same adapter that was merged into
  // this node; none otherwise. The GUID of the creating report is not kept.
  GUID* driverGuid = nullptr;
  // guidDeviceIdentifier of the adapter.
  GUID deviceIdentifier = {};
  HMONITOR monitor = nullptr;
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  char* driverDescription = nullptr;
  char* tnlHalDescription = nullptr;
  char* halDescription = nullptr;
  uint32_t hasHal = 0;
  uint32_t hasTnlHal = 0;
  CVideoModeList videoModes;
  // Outcome of the nested mode and Direct3D device enumerations.
  uint32_t enumOk = 1;
};

// Runs from the last device created to the first; the primary display's
// node, made by the first report, normally stands last.
class CDDrawDeviceList final : public CD3duList<CDDrawDeviceNode> {
 public:
  // Enumerates every DirectDraw driver with its modes and Direct3D devices.
  // Reports whose DirectDraw object cannot be created, or whose device
  // identifier cannot be read, are left out. Raises CD3DXException
  // (RESULT_DEVICE_LIST_FAILED) when the enumeration fails, reports nothing,
  // or any report fails; no node is left behind then. The software
  // rasterizers Direct3D offers are marked in *helInfo, when it is not null.
  explicit CDDrawDeviceList(CHelInfo* helInfo);

  // Where the enumeration marks the software rasterizers; not owned.
  CHelInfo* const helInfo;
};

// What IDirect3D7::EnumDevices reports into: the node whose hardware device
// types it records, and the CHelInfo (or null) that gets the software
// rasterizer marks.
struct Direct3DDeviceReport {
  CDDrawDeviceNode* node;
  CHelInfo* helInfo;
};

// Callbacks of the platform's enumerations. Each reports its outcome through
// a flag (the list's `valid`, the node's `enumOk`) and lets no exception out.

// DirectDrawEnumerateExA; `context` is the CDDrawDeviceList being built.
// Nonzero to go on, 0 after a failed report.
BOOL CALLBACK DDrawDeviceCallback(GUID* driverGuid, LPSTR description, LPSTR name, LPVOID context,
                                  HMONITOR monitor);
// IDirectDraw7::EnumDisplayModes; `context` is the CDDrawDeviceNode.
HRESULT CALLBACK DisplayModeCallback(LPDDSURFACEDESC2 surfaceDesc, LPVOID context);
// IDirect3D7::EnumDevices; `context` is a Direct3DDeviceReport.
HRESULT CALLBACK Direct3DDeviceCallback(char* description, char* name, D3DDEVICEDESC7* deviceDesc,
                                        void* context);

#endif  // ENUM_DDRAW_DEVICE_LIST_H_
