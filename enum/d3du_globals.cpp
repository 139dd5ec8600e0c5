#include "enum/d3du_globals.h"

#include "cache/cache_file.h"
#include "enum/context_list.h"
#include "enum/d3du_device_list.h"
#include "enum/d3dx.h"
#include "base/d3dx_exception.h"
#include "enum/ddraw_device_list.h"
#include "enum/enum_diagnostics.h"
#include "hel/hel_info.h"

CD3duGlobals* g_pD3duGlobals = nullptr;

namespace {

const char kOutOfMemory[] = "CD3duGlobals::EnsureBuilt - Out of memory.";

// Raises the shortage of a member that could not be allocated: every later
// step and every query expects all members present once `built` is set.
template <class TMember>
TMember* Present(TMember* member) {
  if (member == nullptr) D3DX_RAISE(RESULT_OUT_OF_MEMORY, kOutOfMemory);
  return member;
}

template <class TMember>
void Destroy(TMember** member) noexcept {
  delete *member;
  *member = nullptr;
}

// Rank 0 is the best level for D3DX_DEFAULT; the levels are consecutive.
constexpr DWORD kLevelCount = 5;
DWORD RankOf(DWORD level) { return level - LEVEL_HW_TRANSFORM_LIGHTING; }

}  // namespace

CD3duGlobals::~CD3duGlobals() { DestroyMembers(); }

void CD3duGlobals::DestroyMembers() noexcept {
  Destroy(&contexts);
  Destroy(&helInfo);
  Destroy(&ddrawDevices);
  Destroy(&d3duDevices);
  Destroy(&cache);
}

void CD3duGlobals::EnsureBuilt() {
  if (built != 0) return;
  // A failed attempt leaves its members in place; they are stale (and some
  // are half made), and storing new ones over them would leak them.
  DestroyMembers();
  enum_diagnostics::BeginBuild();
  try {
    cache = Present(new CCacheFile);
    helInfo = Present(new CHelInfo);
    ddrawDevices = Present(new CDDrawDeviceList(helInfo));
    helInfo->Initialize(cache);
    d3duDevices = Present(new CD3duDeviceList(*ddrawDevices, *helInfo));
    contexts = Present(new CContextList);
  } catch (const CD3DXException& failure) {
    enum_diagnostics::EndBuild(failure.result);
    throw;
  }
  enum_diagnostics::EndBuild(RESULT_OK);
  built = 1;
}

DWORD CD3duGlobals::DeviceCount() const { return d3duDevices != nullptr ? d3duDevices->count : 0; }

void CD3duGlobals::CheckAndMapD3duHandle(DWORD* handle) {
  if (*handle < DeviceCount()) return;
  if (*handle >= LEVEL_HW_TRANSFORM_LIGHTING) {
    FindBestMatchForHWLevel(*handle, handle);
    return;
  }
  D3DX_RAISE(RESULT_BAD_HANDLE, "CD3duGlobals::CheckAndMapD3duHandle - D3DX handle is out of range.");
}

void CD3duGlobals::FindBestMatchForHWLevel(DWORD request, DWORD* out) {
  struct Candidate {
    bool present;
    bool onPrimary;
    DWORD handle;
  };
  Candidate candidates[kLevelCount] = {};

  for (const CD3duDeviceNode* node = d3duDevices != nullptr ? d3duDevices->head : nullptr;
       node != nullptr; node = node->next) {
    const DeviceDescription& device = node->deviceDescription;
    const DWORD rank = RankOf(device.hardwareLevel);
    if (rank >= kLevelCount) continue;
    Candidate& candidate = candidates[rank];
    // The walk meets the highest handles first: a level's candidate is its
    // first device on the primary display, else its last one met.
    if (candidate.present && candidate.onPrimary) continue;
    if (device.isPrimaryDisplay != 0) {
      if (request == device.hardwareLevel) {
        *out = device.handle;
        return;
      }
      candidate.onPrimary = true;
    }
    candidate.present = true;
    candidate.handle = device.handle;
  }

  if (request == D3DX_DEFAULT) {
    // Only devices on the primary display serve the default request.
    for (const Candidate& candidate : candidates) {
      if (candidate.present && candidate.onPrimary) {
        *out = candidate.handle;
        return;
      }
    }
    D3DX_RAISE(RESULT_BAD_HANDLE,
               "CD3duGlobals::FindBestMatchForHWLevel - D3DX_DEFAULT was passed, but no D3DX "
               "handles are available.");
  }
  const DWORD rank = RankOf(request);
  if (rank < kLevelCount && candidates[rank].present) {
    *out = candidates[rank].handle;
    return;
  }
  D3DX_RAISE(RESULT_BAD_HANDLE,
             "CD3duGlobals::FindBestMatchForHWLevel - There is no D3DX handle matching the "
             "requested level of hardware acceleration.");
}

CD3duDeviceNode* CD3duGlobals::GetDeviceNode(DWORD handle) noexcept {
  try {
    CheckAndMapD3duHandle(&handle);
  } catch (...) {
    return nullptr;
  }
  for (CD3duDeviceNode* node = d3duDevices != nullptr ? d3duDevices->head : nullptr; node != nullptr;
       node = node->next) {
    if (node->deviceDescription.handle == handle) return node;
  }
  return nullptr;
}
