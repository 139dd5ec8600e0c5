// IDirect3D7 and IDirect3DDevice7 of the simulated machine.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/sim_objects.h"

namespace sim {
namespace {

// The kind's numeric value is the index, so the rasterizers must be stored in the order of the
// enumerators. The result refers into the machine's own data, and a Device keeps its address.
const Rasterizer& RasterizerOf(const Role& role, RasterizerKind kind) {
  return role.machine->software.rasterizers[static_cast<size_t>(kind)];
}

// Formats match only if all bytes agree, flags and unused members included. A 32-bit RGB format
// with an alpha mask but no DDPF_ALPHAPIXELS therefore matches neither FORMAT_X8R8G8B8 nor
// FORMAT_A8R8G8B8.
bool Contains(const std::vector<DDPIXELFORMAT>& formats, const DDPIXELFORMAT& format) {
  for (const DDPIXELFORMAT& candidate : formats) {
    if (std::memcmp(&candidate, &format, sizeof format) == 0) return true;
  }
  return false;
}

}  // namespace

HRESULT ReportFormats(const std::vector<DDPIXELFORMAT>& formats,
                      LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  for (const DDPIXELFORMAT& format : formats) {
    // The callback gets a copy, so whatever it writes there cannot change the machine's list.
    DDPIXELFORMAT report = format;
    // A cancel ends the walk early but is no error: the caller still gets D3D_OK.
    if (InvokeCallback(callback, &report, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3D::QueryInterface(REFIID iid, void** object) {
  return Guarded([&]() -> HRESULT {
    // Cleared before anything can fail, so a caller never finds a stale pointer after an error. A
    // failure from Enter is returned ahead of the argument checks.
    if (object != nullptr) *object = nullptr;
    if (auto failure = Enter(Operation::kQueryInterface, role())) return *failure;
    if (object == nullptr) return DDERR_INVALIDPARAMS;
    if (IsEqualIID(iid, IID_IDirect3D7)) {
      AddRef();
      *object = static_cast<IDirect3D7*>(this);
      return D3D_OK;
    }
    if (IsEqualIID(iid, IID_IDirectDraw7)) {
      // The DirectDraw object answers for its own interface, so the new reference is counted on it
      // and not on this object.
      owner_->AddRef();
      *object = static_cast<IDirectDraw7*>(owner_.get());
      return D3D_OK;
    }
    return E_NOINTERFACE;
  });
}

// The result points into the driver's list; null means the driver does not offer the type.
const D3dDeviceEntry* Direct3D::ListedDevice(REFCLSID deviceType) const {
  for (const D3dDeviceEntry& entry : role().driver->d3dDevices) {
    if (IsEqualGUID(entry.type, deviceType)) return &entry;
  }
  return nullptr;
}

HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kEnumDevices, role())) return *failure;
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    for (const D3dDeviceEntry& entry : role().driver->d3dDevices) {
      // A software device describes itself with its rasterizer's
      // capabilities, as its GetCaps would.
      D3DDEVICEDESC7 desc{};
      if (const std::optional<RasterizerKind> kind = RasterizerFor(entry.type)) {
        // Copies the size of the whole structure, so the caps must hold at least that many bytes.
        // For hardware types the description stays zero apart from the GUID.
        std::memcpy(&desc, RasterizerOf(role(), *kind).caps.data(), sizeof desc);
      }
      // Must follow the copy above, which also overwrites deviceGUID; the entry's own type has to
      // win.
      desc.deviceGUID = entry.type;
      // The callback takes non-const text, so it gets buffers made anew for each entry and may
      // write into them.
      std::vector<char> description = Writable(entry.description);
      std::vector<char> name = Writable(entry.name);
      if (InvokeCallback(callback, description.data(), name.data(), &desc, context) ==
          D3DENUMRET_CANCEL) {
        break;
      }
    }
    return D3D_OK;
  });
}

HRESULT Direct3D::CreateDevice(REFCLSID deviceType, LPDIRECTDRAWSURFACE7 surface,
                               LPDIRECT3DDEVICE7* device) {
  return Guarded([&]() -> HRESULT {
    if (device != nullptr) *device = nullptr;
    if (auto failure = Enter(Operation::kCreateDevice, role())) return *failure;
    if (surface == nullptr || device == nullptr) return DDERR_INVALIDPARAMS;
    // A surface of another implementation fails the cast, and one made by a different DirectDraw
    // object fails the owner test; both are invalid parameters.
    Surface* target = dynamic_cast<Surface*>(surface);
    if (target == nullptr || target->owner() != owner_.get()) return DDERR_INVALIDPARAMS;

    HRESULT result = D3D_OK;
    const Rasterizer* rasterizer = nullptr;
    // Software types are accepted whether or not the driver lists them. Hardware types must be
    // listed.
    if (const std::optional<RasterizerKind> kind = RasterizerFor(deviceType)) {
      rasterizer = &RasterizerOf(role(), *kind);
      // A texture is judged by its pixel format alone. Other surfaces are judged by the machine's
      // createDevice result alone, whatever their format.
      if (target->IsTexture()) {
        if (!Contains(rasterizer->renderTargets, target->pixelFormat())) {
          return DDERR_INVALIDPIXELFORMAT;
        }
      } else {
        result = rasterizer->createDevice;
        if (FAILED(result)) return result;
      }
    } else if (ListedDevice(deviceType) == nullptr || target->InSystemMemory()) {
      // Hardware renders only into video memory, and only the driver's own types.
      return D3DERR_INVALID_DEVICE;
    }
    *device = new Device(this, target, rasterizer);
    // Not always D3D_OK: a success code set as the machine's createDevice result is passed on
    // along with the device.
    return result;
  });
}

HRESULT Direct3D::EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                     LPVOID context) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kEnumZBufferFormats, role())) return *failure;
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    // As in CreateDevice, a software type needs no entry in the driver's list to report its
    // formats.
    if (const std::optional<RasterizerKind> kind = RasterizerFor(deviceType)) {
      return ReportFormats(RasterizerOf(role(), *kind).zFormats, callback, context);
    }
    // The machine lists no formats for hardware devices.
    return ListedDevice(deviceType) != nullptr ? D3D_OK : D3DERR_INVALID_DEVICE;
  });
}

// A null rasterizer marks a hardware device; GetCaps and EnumTextureFormats then have nothing to
// report.
Device::Device(Direct3D* direct3D, Surface* target, const Rasterizer* rasterizer)
    : direct3D_(direct3D), surface_(target), rasterizer_(rasterizer) {}

HRESULT Device::QueryInterface(REFIID /*iid*/, void** object) {
  return AnswerNoInterface(role(), object);
}

HRESULT Device::GetCaps(LPD3DDEVICEDESC7 desc) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kGetDeviceCaps, role())) return *failure;
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    *desc = D3DDEVICEDESC7{};
    // Unlike EnumDevices, this does not fill in deviceGUID: the caller sees the machine's caps
    // bytes as they are.
    if (rasterizer_ != nullptr) std::memcpy(desc, rasterizer_->caps.data(), sizeof *desc);
    return D3D_OK;
  });
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kEnumTextureFormats, role())) return *failure;
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    // A named empty list lets the choice below yield a reference; a temporary there would copy the
    // rasterizer's whole list.
    static const std::vector<DDPIXELFORMAT> kNone;
    return ReportFormats(rasterizer_ != nullptr ? rasterizer_->textureFormats : kNone, callback,
                         context);
  });
}

}  // namespace sim
