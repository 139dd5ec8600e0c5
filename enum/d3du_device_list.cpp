/*
 * Crosses each DirectDraw device with five Direct3D device types and keeps one node for each pair
 * on offer. The constructor fills one working description, has ComposeDeviceName join the driver
 * and type texts, and passes it to AddD3duDeviceNode, which copies it into a new node. The
 * rasterizer records are read only during construction, so they must be ready before it. Nodes
 * point back at their DirectDraw node, so that list must outlive any use of their video modes.
 */
#include "enum/d3du_device_list.h"

#include <cstring>

#include "base/d3du_release.h"
#include "base/d3dx_exception.h"
#include "hel/hel_info.h"

namespace {

// Appends `text` at `*length`, never past the last byte before the
// terminator's place.
void AppendBounded(char* field, size_t fieldSize, size_t* length, const char* text) {
  if (text == nullptr) return;
  // The length never passes fieldSize - 1, so this cannot wrap. After a 250-character driver text
  // and the separator it is 253, which leaves room for 2: "HAL" becomes "HA".
  const size_t room = fieldSize - 1 - *length;
  size_t textLength = std::strlen(text);
  if (textLength > room) textLength = room;
  std::memcpy(field + *length, text, textLength);
  *length += textLength;
}

}  // namespace

void ComposeDeviceName(char (&name)[256], const char* driverDescription, const char* deviceText) {
  size_t length = 0;
  AppendBounded(name, sizeof(name), &length, driverDescription);
  AppendBounded(name, sizeof(name), &length, " \\ ");
  AppendBounded(name, sizeof(name), &length, deviceText);
  // The appends copy no terminator; the length is at most 255 here, so this stays inside the
  // field.
  name[length] = '\0';
}

CD3duDeviceNode::~CD3duDeviceNode() {
  // Direct3D goes before the DirectDraw object it came from, as everywhere
  // in the layer.
  ReleaseInterface(direct3D);
  ReleaseInterface(directDraw);
}

// All nodes made from one DirectDraw device share its single mode list.
CVideoModeList* CD3duDeviceNode::GetVideoModeList() const {
  return ddrawDevice != nullptr ? &ddrawDevice->videoModes : nullptr;
}

void CD3duDeviceList::AddD3duDeviceNode(const DeviceDescription& description,
                                        CDDrawDeviceNode* ddrawDevice) {
  CD3duDeviceNode* node = new CD3duDeviceNode;
  if (node == nullptr) {
    D3DX_RAISE(RESULT_OUT_OF_MEMORY, "CD3duDeviceList::AddD3duDeviceNode - Ran out of memory.");
  }
  node->ddrawDevice = ddrawDevice;
  node->directDraw = ddrawDevice->directDraw;
  // The destructor releases both interfaces, so each pointer copied here needs a reference of its
  // own.
  if (node->directDraw != nullptr) node->directDraw->AddRef();
  node->direct3D = ddrawDevice->direct3D;
  if (node->direct3D != nullptr) node->direct3D->AddRef();
  node->deviceDescription = description;
  AddHead(node);
}

CD3duDeviceList::CD3duDeviceList(const CDDrawDeviceList& ddrawDevices, const CHelInfo& helInfo) {
  struct DeviceType {
    bool offered;
    DWORD level;
    const GUID* typeGuid;
    const char* text;
  };
  // A failure below unwinds through the base destructor, which destroys
  // every node added so far and with it their references.
  DWORD nextHandle = 0;
  DeviceDescription work;
  std::memset(&work, 0, sizeof(work));
  for (CDDrawDeviceNode* ddraw = ddrawDevices.head; ddraw != nullptr; ddraw = ddraw->next) {
    // The working description still holds the previous device's GUID, so a device without one must
    // clear it.
    if (ddraw->driverGuid != nullptr) {
      work.driverGuid = *ddraw->driverGuid;
    } else {
      std::memset(&work.driverGuid, 0, sizeof(work.driverGuid));
    }
    work.deviceIdentifier = ddraw->deviceIdentifier;
    work.monitor = ddraw->monitor;
    work.isPrimaryDisplay = ddraw->isPrimaryDisplay;

    // The software rows follow the records, not the availability marks: a
    // rasterizer without a record could not be measured.
    const DeviceType types[] = {
        {helInfo.nullInfo != nullptr, LEVEL_NULL_DEVICE, &IID_IDirect3DNullDevice,
         helInfo.nullInfo != nullptr ? helInfo.nullInfo->name : nullptr},
        {helInfo.refInfo != nullptr, LEVEL_SW_REFERENCE, &IID_IDirect3DRefDevice,
         helInfo.refInfo != nullptr ? helInfo.refInfo->name : nullptr},
        {helInfo.rgbInfo != nullptr, LEVEL_SW_RGB, &IID_IDirect3DRGBDevice,
         helInfo.rgbInfo != nullptr ? helInfo.rgbInfo->name : nullptr},
        {ddraw->hasHal != 0, LEVEL_HW_RASTER, &IID_IDirect3DHALDevice, ddraw->halDescription},
        {ddraw->hasTnlHal != 0, LEVEL_HW_TRANSFORM_LIGHTING, &IID_IDirect3DTnLHalDevice,
         ddraw->tnlHalDescription},
    };
    for (const DeviceType& type : types) {
      if (!type.offered) continue;
      // Only offered types use up a number. With null, RGB and HAL on offer, the first device gets
      // 0, 1 and 2, and the next starts at 3. CheckAndMapD3duHandle relies on this when it accepts
      // every handle below the count.
      work.handle = nextHandle++;
      work.hardwareLevel = type.level;
      work.deviceTypeGuid = *type.typeGuid;
      ComposeDeviceName(work.name, ddraw->driverDescription, type.text);
      AddD3duDeviceNode(work, ddraw);
    }
  }
}
