#include "enum/ddraw_device_list.h"

#include <cstring>

#include "base/d3du_release.h"
#include "base/d3dx_exception.h"
#include "enum/enum_diagnostics.h"
#include "hel/hel_info.h"

namespace {

const char kListFailed[] = "CDDrawDeviceList::CDDrawDeviceList() - Could not generate list of devices.";

// What one report has acquired that no linked node owns yet; ending the
// report gives it back.
struct PendingReport {
  IDirectDraw7* directDraw = nullptr;
  // Created for this report and not linked yet.
  CDDrawDeviceNode* node = nullptr;
  // The report's index in the layer's diagnostics.
  size_t record = 0;
};

// What stands in for a platform result where the layer itself ran short.
const char kMemory[] = "memory";
constexpr HRESULT kNoResult = RESULT_OUT_OF_MEMORY;

// The report is left out; the enumeration goes on.
BOOL SkipReport(CDDrawDeviceList* list, PendingReport* report, DriverReportFate fate,
                const char* call, HRESULT result) {
  enum_diagnostics::NoteOutcome(report->record, fate, call, result);
  ReleaseInterface(report->directDraw);
  list->valid = 1;
  return TRUE;
}

// The report fails, and with it the whole list; the enumeration stops.
// Never touches a node that is already linked.
BOOL FailReport(CDDrawDeviceList* list, PendingReport* report, const char* call, HRESULT result) {
  enum_diagnostics::NoteOutcome(report->record, DriverReportFate::kFailed, call, result);
  ReleaseInterface(report->directDraw);
  delete report->node;
  report->node = nullptr;
  list->valid = 0;
  return FALSE;
}

// A platform text, or an empty one where the platform gave none: texts the
// layer keeps are never null.
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Replaces `*slot` with a copy of `text`; false, with `*slot` unchanged, when
// memory is short.
bool ReplaceText(char** slot, const char* text) {
  char* copy = DuplicateString(TextOrEmpty(text));
  if (copy == nullptr) return false;
  D3duFree(*slot);
  *slot = copy;
  return true;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The node of the same adapter that may take a later report: the first one
// without a monitor handle.
CDDrawDeviceNode* FindMergeTarget(CDDrawDeviceList* list, const GUID& deviceIdentifier) {
  for (CDDrawDeviceNode* node = list->head; node != nullptr; node = node->next) {
    if (node->monitor == nullptr && SameGuid(node->deviceIdentifier, deviceIdentifier)) return node;
  }
  return nullptr;
}

// Merges a later report of the same adapter into `node`. False when a copy
// cannot be allocated; the node then keeps what it had.
bool MergeReport(CDDrawDeviceNode* node, const GUID* driverGuid, const char* description,
                 HMONITOR monitor, PendingReport* report) {
  if (node->driverGuid == nullptr) {
    GUID* guidCopy = nullptr;
    if (driverGuid != nullptr) {
      guidCopy = static_cast<GUID*>(D3duMalloc(sizeof(GUID)));
      if (guidCopy == nullptr) return false;
      *guidCopy = *driverGuid;
    }
    if (!ReplaceText(&node->driverDescription, description)) {
      D3duFree(guidCopy);
      return false;
    }
    node->driverGuid = guidCopy;
    // Only the primary display driver is reported without a GUID, and the
    // platform reports it first, so it never finds a node to merge into.
    // Should it, there is no GUID to adopt; the node becomes the primary
    // display's, as the report says.
    if (driverGuid == nullptr) node->isPrimaryDisplay = 1;
    ReleaseInterface(report->directDraw);
  } else {
    // An adapter reported yet again: only its DirectDraw object is taken
    // over; Direct3D, the device flags and the modes stay those of the
    // report that created the node.
    node->isPrimaryDisplay = 1;
    ReleaseInterface(node->directDraw);
    node->directDraw = report->directDraw;
    report->directDraw = nullptr;
  }
  if (monitor != nullptr) node->monitor = monitor;
  return true;
}

BOOL TakeReport(CDDrawDeviceList* list, GUID* driverGuid, const char* description, HMONITOR monitor,
                PendingReport* report) {
  HRESULT result = DirectDrawCreateEx(driverGuid, reinterpret_cast<void**>(&report->directDraw),
                                      IID_IDirectDraw7, nullptr);
  if (FAILED(result)) {
    report->directDraw = nullptr;
    return SkipReport(list, report, DriverReportFate::kNotCreated, "DirectDrawCreateEx", result);
  }
  result = report->directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  if (FAILED(result)) return FailReport(list, report, "SetCooperativeLevel", result);
  DDDEVICEIDENTIFIER2 identifier;
  std::memset(&identifier, 0, sizeof(identifier));
  result = report->directDraw->GetDeviceIdentifier(&identifier, 0);
  if (FAILED(result)) {
    return SkipReport(list, report, DriverReportFate::kNoIdentifier, "GetDeviceIdentifier", result);
  }

  CDDrawDeviceNode* target = FindMergeTarget(list, identifier.guidDeviceIdentifier);
  if (target != nullptr) {
    if (!MergeReport(target, driverGuid, description, monitor, report)) {
      return FailReport(list, report, kMemory, kNoResult);
    }
    enum_diagnostics::NoteMerge(report->record, target);
    list->valid = 1;
    return TRUE;
  }

  CDDrawDeviceNode* node = new CDDrawDeviceNode;
  if (node == nullptr) return FailReport(list, report, kMemory, kNoResult);
  report->node = node;
  node->monitor = monitor;
  node->deviceIdentifier = identifier.guidDeviceIdentifier;
  node->enumOk = 1;
  result = report->directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, node,
                                                DisplayModeCallback);
  // A callback that stopped the enumeration ran short of memory.
  if (FAILED(result)) return FailReport(list, report, "EnumDisplayModes", result);
  if (node->enumOk == 0) return FailReport(list, report, kMemory, kNoResult);

  node->directDraw = report->directDraw;
  report->directDraw = nullptr;
  result = node->directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  if (FAILED(result)) return FailReport(list, report, "SetCooperativeLevel", result);
  result = node->directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&node->direct3D));
  if (FAILED(result)) {
    node->direct3D = nullptr;
    return FailReport(list, report, "QueryInterface", result);
  }
  node->enumOk = 1;
  Direct3DDeviceReport devices = {node, list->helInfo};
  result = node->direct3D->EnumDevices(Direct3DDeviceCallback, &devices);
  if (FAILED(result)) return FailReport(list, report, "EnumDevices", result);
  if (node->enumOk == 0) return FailReport(list, report, kMemory, kNoResult);

  if (driverGuid == nullptr) node->isPrimaryDisplay = 1;
  if (!ReplaceText(&node->driverDescription, description)) {
    return FailReport(list, report, kMemory, kNoResult);
  }
  enum_diagnostics::NoteDevice(report->record, node);
  list->AddHead(node);
  report->node = nullptr;
  list->valid = 1;
  return TRUE;
}

}  // namespace

CDDrawDeviceNode::~CDDrawDeviceNode() {
  D3duFree(driverGuid);
  D3duFree(driverDescription);
  D3duFree(tnlHalDescription);
  D3duFree(halDescription);
  ReleaseInterface(direct3D);
  ReleaseInterface(directDraw);
}

CDDrawDeviceList::CDDrawDeviceList(CHelInfo* helInfo) : helInfo(helInfo) {
  const HRESULT result =
      DirectDrawEnumerateExA(DDrawDeviceCallback, this,
                             DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES |
                                 DDENUM_NONDISPLAYDEVICES);
  enum_diagnostics::NoteEnumerateResult(result);
  // `valid` is 0 when no report arrived at all or when one stopped the
  // enumeration.
  if (FAILED(result) || valid == 0) {
    RemoveAll();
    D3DX_RAISE(RESULT_DEVICE_LIST_FAILED, kListFailed);
  }
}

BOOL CALLBACK DDrawDeviceCallback(GUID* driverGuid, LPSTR description, LPSTR /*name*/, LPVOID context,
                                  HMONITOR monitor) {
  CDDrawDeviceList* list = static_cast<CDDrawDeviceList*>(context);
  if (list == nullptr) return FALSE;
  PendingReport report;
  report.record = enum_diagnostics::NoteReport(driverGuid, description, monitor);
  try {
    return TakeReport(list, driverGuid, description, monitor, &report);
  } catch (...) {
    // Nothing may unwind through the platform's enumeration.
    return FailReport(list, &report, kMemory, kNoResult);
  }
}

HRESULT CALLBACK DisplayModeCallback(LPDDSURFACEDESC2 surfaceDesc, LPVOID context) {
  CDDrawDeviceNode* node = static_cast<CDDrawDeviceNode*>(context);
  if (node == nullptr) return DDENUMRET_CANCEL;
  if (surfaceDesc == nullptr) return DDENUMRET_OK;
  try {
    const VideoMode mode = {surfaceDesc->dwWidth, surfaceDesc->dwHeight,
                            surfaceDesc->ddpfPixelFormat.dwRGBBitCount, surfaceDesc->dwRefreshRate};
    node->videoModes.AddVideoMode(mode);
    return DDENUMRET_OK;
  } catch (...) {
    node->enumOk = 0;
    return DDENUMRET_CANCEL;
  }
}

HRESULT CALLBACK Direct3DDeviceCallback(char* description, char* /*name*/, D3DDEVICEDESC7* deviceDesc,
                                        void* context) {
  Direct3DDeviceReport* report = static_cast<Direct3DDeviceReport*>(context);
  if (report == nullptr || report->node == nullptr) return DDENUMRET_CANCEL;
  CDDrawDeviceNode* node = report->node;
  CHelInfo* helInfo = report->helInfo;
  try {
    if (deviceDesc != nullptr) {
      const GUID& type = deviceDesc->deviceGUID;
      if (SameGuid(type, IID_IDirect3DHALDevice)) {
        // A device type reported twice keeps the last description.
        if (!ReplaceText(&node->halDescription, description)) {
          node->enumOk = 0;
          return DDENUMRET_CANCEL;
        }
        node->hasHal = 1;
      } else if (SameGuid(type, IID_IDirect3DTnLHalDevice)) {
        if (!ReplaceText(&node->tnlHalDescription, description)) {
          node->enumOk = 0;
          return DDENUMRET_CANCEL;
        }
        node->hasTnlHal = 1;
      } else if (helInfo != nullptr && SameGuid(type, IID_IDirect3DRGBDevice)) {
        helInfo->rgbAvailable = 1;
      } else if (helInfo != nullptr && SameGuid(type, IID_IDirect3DRefDevice)) {
        helInfo->refAvailable = 1;
      } else if (helInfo != nullptr && SameGuid(type, IID_IDirect3DNullDevice)) {
        helInfo->nullAvailable = 1;
      }
    }
    node->enumOk = 1;
    return DDENUMRET_OK;
  } catch (...) {
    node->enumOk = 0;
    return DDENUMRET_CANCEL;
  }
}
