// The catalogue of Direct3D devices a caller can choose from: one node per
// usable pair of a DirectDraw device and a Direct3D device type, each with a
// finished DeviceDescription (handle, hardware level, GUIDs, name).
//
// Built once from the complete DirectDraw device list and the initialised
// software rasterizer information; read-only afterwards.
#ifndef ENUM_D3DU_DEVICE_LIST_H_
#define ENUM_D3DU_DEVICE_LIST_H_

#include "base/d3du_alloc.h"
#include "base/d3du_list.h"
#include "enum/d3dx.h"
#include "enum/ddraw_device_list.h"
#include "enum/video_mode_list.h"

class CHelInfo;

// One device. Holds its own reference to each of its DirectDraw device's
// interfaces and gives them back on destruction; it never reaches the
// DirectDraw device node then, so the two lists may go in either order.
class CD3duDeviceNode : public CD3duAlloc {
 public:
  CD3duDeviceNode() = default;
  ~CD3duDeviceNode();
  CD3duDeviceNode(const CD3duDeviceNode&) = delete;
  CD3duDeviceNode& operator=(const CD3duDeviceNode&) = delete;

  // The display modes of the device's DirectDraw device.
  CVideoModeList* GetVideoModeList() const;

  CD3duDeviceNode* next = nullptr;
  // Not owned: the DirectDraw device list owns it.
  CDDrawDeviceNode* ddrawDevice = nullptr;
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  DeviceDescription deviceDescription = {};
};

// Handles are dense, 0 to count - 1, in order of creation; every node is
// added at the head, so the walk from `head` meets them in descending order.
class CD3duDeviceList final : public CD3duList<CD3duDeviceNode> {
 public:
  // For every DirectDraw device, from the head of its list: a null, a
  // reference and an RGB node when `helInfo` has that record, then a HAL and
  // a T&L HAL node when the device offers them. Raises CD3DXException
  // (RESULT_OUT_OF_MEMORY) when a node cannot be allocated; every node made
  // before is destroyed then.
  CD3duDeviceList(const CDDrawDeviceList& ddrawDevices, const CHelInfo& helInfo);

  // Creates a node for `description` on `ddrawDevice`, takes its own
  // references to the device's DirectDraw and Direct3D, and adds it at the
  // head. Raises CD3DXException (RESULT_OUT_OF_MEMORY) when the node cannot
  // be allocated.
  void AddD3duDeviceNode(const DeviceDescription& description, CDDrawDeviceNode* ddrawDevice);
};

// Writes "<driver> \ <device>" into `name`, cut after the 255 characters the
// field holds, always NUL-terminated. Null texts count as empty.
void ComposeDeviceName(char (&name)[256], const char* driverDescription, const char* deviceText);

#endif  // ENUM_D3DU_DEVICE_LIST_H_
