// CD3duGlobals: the enumeration layer's whole state, and g_pD3duGlobals, the
// one process-wide pointer to it.
//
// D3DXInitialize creates the object unbuilt and D3DXUninitialize destroys
// it; the members are built on the first query that needs them. The object
// owns its five members.
#ifndef ENUM_D3DU_GLOBALS_H_
#define ENUM_D3DU_GLOBALS_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "platform/platform.h"

class CCacheFile;
class CContextList;
class CD3duDeviceList;
class CD3duDeviceNode;
class CDDrawDeviceList;
class CHelInfo;

class CD3duGlobals : public CD3duAlloc {
 public:
  // Every member none, not built. Touches neither the machine nor a file.
  CD3duGlobals() = default;
  // Destroys the members that are present: contexts, helInfo, ddrawDevices,
  // d3duDevices, cache, in that order.
  ~CD3duGlobals();
  CD3duGlobals(const CD3duGlobals&) = delete;
  CD3duGlobals& operator=(const CD3duGlobals&) = delete;

  // Builds every member once: cache, helInfo, ddrawDevices, then
  // helInfo->Initialize(), d3duDevices, contexts. Each member is stored as
  // soon as it exists, so a failed attempt's members are found and
  // destroyed; later steps are handed the earlier ones they need. Raises CD3DXException when a step
  // fails (RESULT_OUT_OF_MEMORY when a member cannot be allocated); `built`
  // stays 0 and the next call starts over, after destroying what the failed
  // attempt left.
  void EnsureBuilt();

  // Maps `handle` in place to a device handle: a device handle stays, a
  // request (D3DX_DEFAULT or a hardware level) becomes the handle of the best
  // match. Raises CD3DXException (RESULT_BAD_HANDLE) for anything else and
  // for a request nothing matches.
  void CheckAndMapD3duHandle(DWORD* handle);

  // Writes to *out the handle of the device that best answers `request`:
  // for a hardware level, the first of its devices on the primary display,
  // else its device with the lowest handle; for D3DX_DEFAULT, the best level
  // that has a device on the primary display. Raises CD3DXException
  // (RESULT_BAD_HANDLE) when there is none.
  void FindBestMatchForHWLevel(DWORD request, DWORD* out);

  // The device node of `handle` after mapping it; null when the handle does
  // not map or names no node. Never raises.
  CD3duDeviceNode* GetDeviceNode(DWORD handle) noexcept;

  uint32_t built = 0;
  CHelInfo* helInfo = nullptr;
  CDDrawDeviceList* ddrawDevices = nullptr;
  CD3duDeviceList* d3duDevices = nullptr;
  CContextList* contexts = nullptr;
  CCacheFile* cache = nullptr;

 private:
  void DestroyMembers() noexcept;
  DWORD DeviceCount() const;
};

// The layer's state; null while the layer is not initialised.
extern CD3duGlobals* g_pD3duGlobals;

#endif  // ENUM_D3DU_GLOBALS_H_
