// The six functions that list devices and modes (D3DXInitialize to
// D3DXGetVideoMode), the version, and the hand-over of a device's
// objects. Each runs its body inside Guarded, which turns a raised failure
// into its result (the two count functions into 0); messages are never
// shown. Each that touches the layer's state holds a LayerCall for as long
// as it runs.
#include "enum/d3du_device_list.h"
#include "enum/d3du_globals.h"
#include "enum/d3dx.h"
#include "enum/export_guard.h"
#include "base/d3dx_exception.h"

namespace {

const char kNotInitialized[] = "D3DXInitialize() must be called first.";
const char kHandleOutOfRange[] = "CD3duGlobals::CheckAndMapD3duHandle - D3DX handle is out of range.";
const char kBusy[] = "A call into D3DX from inside one of its own calls is refused.";

// The platform runs code of the caller's inside the layer's calls: a window
// hook as the first query makes its windows, a window procedure as a
// cooperative level changes. A call into the layer from there would build
// or destroy the lists the outer call is still using, so it is refused
// before it touches anything. One flag: the layer runs on one thread.
bool g_inLayerCall = false;

class LayerCall {
 public:
  LayerCall() {
    if (g_inLayerCall) D3DX_RAISE(RESULT_BUSY, kBusy);
    g_inLayerCall = true;
  }
  ~LayerCall() { g_inLayerCall = false; }
  LayerCall(const LayerCall&) = delete;
  LayerCall& operator=(const LayerCall&) = delete;
};

CD3duGlobals& BuiltGlobals() {
  if (g_pD3duGlobals == nullptr) D3DX_RAISE(RESULT_NOT_INITIALIZED, kNotInitialized);
  g_pD3duGlobals->EnsureBuilt();
  return *g_pD3duGlobals;
}

// The mode list of `handle` in a built layer. A handle that maps to no node
// can only come from handles that are not dense; it is reported as bad.
const CVideoModeList& ModeListOf(CD3duGlobals& globals, DWORD handle) {
  globals.CheckAndMapD3duHandle(&handle);
  const CD3duDeviceNode* node = globals.GetDeviceNode(handle);
  const CVideoModeList* modes = node != nullptr ? node->GetVideoModeList() : nullptr;
  if (modes == nullptr) {
    D3DX_RAISE(RESULT_BAD_HANDLE, kHandleOutOfRange);
  }
  return *modes;
}

bool WithRefresh(DWORD flags) { return (flags & VIDEOMODE_WITH_REFRESH) != 0; }

HRESULT FailureResult(HRESULT result) { return result; }
DWORD CountsNothing(HRESULT) { return 0; }

}  // namespace

DWORD D3DX_CALL D3DXGetVersion() { return D3DX_VERSION; }

HRESULT D3DX_CALL D3DXInitialize() {
  return Guarded(FailureResult, [&]() -> HRESULT {
    const LayerCall call;
    if (g_pD3duGlobals != nullptr) return RESULT_OK;
    g_pD3duGlobals = new CD3duGlobals;
    if (g_pD3duGlobals == nullptr) {
      D3DX_RAISE(RESULT_STARTUP_FAILED, "D3DXInitialize - Could not start up D3DX.");
    }
    return RESULT_OK;
  });
}

HRESULT D3DX_CALL D3DXUninitialize() {
  return Guarded(FailureResult, [&]() -> HRESULT {
    const LayerCall call;
    if (g_pD3duGlobals == nullptr) {
      D3DX_RAISE(RESULT_NOT_INITIALIZED, "D3DXUninitialize - Need to call D3DXInitialize first.");
    }
    delete g_pD3duGlobals;
    g_pD3duGlobals = nullptr;
    return RESULT_OK;
  });
}

DWORD D3DX_CALL D3DXQueryDeviceCount() {
  return Guarded(CountsNothing, [&]() -> DWORD {
    const LayerCall call;
    CD3duGlobals& globals = BuiltGlobals();
    return globals.d3duDevices->count;
  });
}

HRESULT D3DX_CALL D3DXGetDeviceDescription(DWORD handle, DeviceDescription* description) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    const LayerCall call;
    if (description == nullptr) {
      D3DX_RAISE(RESULT_NULL_POINTER, "D3DXGetDeviceDescription - NULL pointer passed.");
    }
    CD3duGlobals& globals = BuiltGlobals();
    globals.CheckAndMapD3duHandle(&handle);
    const CD3duDeviceNode* node = globals.GetDeviceNode(handle);
    if (node == nullptr) {
      D3DX_RAISE(RESULT_BAD_HANDLE, kHandleOutOfRange);
    }
    *description = node->deviceDescription;
    return RESULT_OK;
  });
}

DWORD D3DX_CALL D3DXQueryVideoModeCount(DWORD handle, DWORD flags) {
  return Guarded(CountsNothing, [&]() -> DWORD {
    const LayerCall call;
    const CVideoModeList& modes = ModeListOf(BuiltGlobals(), handle);
    return WithRefresh(flags) ? modes.pairCount : modes.count;
  });
}

HRESULT D3DX_CALL D3DXGetVideoMode(DWORD handle, DWORD flags, DWORD index, VideoMode* mode) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    const LayerCall call;
    if (mode == nullptr) D3DX_RAISE(RESULT_NULL_POINTER, "D3DXGetVideoMode - NULL pointer passed.");
    const CVideoModeList& modes = ModeListOf(BuiltGlobals(), handle);
    const DWORD entries = WithRefresh(flags) ? modes.pairCount : modes.count;
    if (entries == 0) return RESULT_OK;
    if (index >= entries) D3DX_RAISE(RESULT_BAD_INDEX, "D3duListVideoModes - bad index.");

    if (!WithRefresh(flags)) {
      const CVideoModeNode* node = modes.head;
      for (DWORD step = 0; step < index; ++step) node = node->next;
      *mode = {node->width, node->height, node->bitsPerPixel, 0};
      return RESULT_OK;
    }
    // Pairs are numbered mode by mode, each mode's rates ascending.
    DWORD before = 0;
    for (const CVideoModeNode* node = modes.head; node != nullptr; node = node->next) {
      const DWORD rates = node->refreshRates.count;
      if (index - before < rates) {
        const CRefreshRateNode* rate = node->refreshRates.head;
        for (DWORD step = 0; step < index - before; ++step) rate = rate->next;
        *mode = {node->width, node->height, node->bitsPerPixel, rate->refreshRate};
        return RESULT_OK;
      }
      before += rates;
    }
    // pairCount is kept equal to the rates held, so the walk always ends above.
    D3DX_RAISE(RESULT_BAD_INDEX, "D3duListVideoModes - bad index.");
  });
}

HRESULT D3DX_CALL D3DXGetDeviceInterfaces(DWORD handle, IDirectDraw7** directDraw, IDirect3D7** direct3D) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    const LayerCall call;
    CD3duGlobals& globals = BuiltGlobals();
    globals.CheckAndMapD3duHandle(&handle);
    const CD3duDeviceNode* node = globals.GetDeviceNode(handle);
    if (node == nullptr) {
      D3DX_RAISE(RESULT_BAD_HANDLE, kHandleOutOfRange);
    }
    if (directDraw == nullptr && direct3D == nullptr) return RESULT_OK;
    // A game may have set its own level and mode on the object and let it
    // go without giving them back; the next one to start on it would inherit
    // them, and the layer's reference would keep them past the game's last
    // Release. So every hand-over starts from DDSCL_NORMAL without a window
    // in the desktop's mode. The mode's result is not asked: an object that
    // set none has none to give back.
    node->directDraw->RestoreDisplayMode();
    const HRESULT level = node->directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (FAILED(level)) D3DX_RAISE(level, "D3DXGetDeviceInterfaces - SetCooperativeLevel failed.");
    if (directDraw != nullptr) {
      node->directDraw->AddRef();
      *directDraw = node->directDraw;
    }
    if (direct3D != nullptr) {
      node->direct3D->AddRef();
      *direct3D = node->direct3D;
    }
    return RESULT_OK;
  });
}
