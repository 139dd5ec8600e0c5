// The simulated DirectDraw and Direct3D objects.
//
// Ownership follows the platform's reference counting: every object starts
// with one reference and is destroyed when the last is released. An object
// made from another holds a reference to it (a surface, palette or Direct3D
// object to its DirectDraw object; a device to its Direct3D object and its
// surface; a surface to its palette), so releasing in any order is safe and
// leaves nothing behind.
#ifndef PLATFORM_SIM_SIM_OBJECTS_H_
#define PLATFORM_SIM_SIM_OBJECTS_H_

#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/machine.h"
#include "platform/sim/sim_state.h"

namespace sim {

template <class Interface>
class SimObject : public Interface {
 public:
  SimObject(const SimObject&) = delete;
  SimObject& operator=(const SimObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  SimObject() { ObjectCreated(); }
  virtual ~SimObject() { ObjectDestroyed(); }

 private:
  ULONG references_ = 1;
};

// Holds one reference to a simulated object for as long as it lives.
template <class T>
class Ref {
 public:
  explicit Ref(T* object) : object_(object) { object_->AddRef(); }
  ~Ref() { object_->Release(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return object_; }
  T* operator->() const { return object_; }

 private:
  T* object_;
};

class Direct3D;

class DirectDraw final : public SimObject<IDirectDraw7> {
 public:
  explicit DirectDraw(Role role) : role_(std::move(role)) {}
  // The last Release gives the display its mode back, as DirectDraw does.
  ~DirectDraw() override;

  const Role& role() const { return role_; }
  // Called by the Direct3D object of this object as it goes.
  void ForgetDirect3D() { direct3D_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries,
                                          LPDIRECTDRAWPALETTE* palette, IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description,
                                          LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 surfaceDesc,
                                             LPVOID context,
                                             LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier,
                                                DWORD flags) override;
  // Only at the exclusive level, and only a mode of the driver's list.
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                           DWORD refreshRate, DWORD flags) override;
  // Gives the display the desktop's mode back when this object set the
  // mode; otherwise does nothing.
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;

 private:
  Role role_;
  bool exclusive_ = false;
  // Every QueryInterface for Direct3D answers with the same object while it
  // lives; it holds a reference to this object, not the other way round.
  Direct3D* direct3D_ = nullptr;
};

// The system attaches a palette only so that a palettised surface can be
// rendered to; what it holds is never read back, so only its owner is kept.
class Palette final : public SimObject<IDirectDrawPalette> {
 public:
  explicit Palette(DirectDraw* owner) : owner_(owner) {}

  const DirectDraw* owner() const { return owner_.get(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

 private:
  Ref<DirectDraw> owner_;
};

class Surface final : public SimObject<IDirectDrawSurface7> {
 public:
  Surface(DirectDraw* owner, const DDSURFACEDESC2& description);
  ~Surface() override;

  const DirectDraw* owner() const { return owner_.get(); }
  const DDPIXELFORMAT& pixelFormat() const { return description_.ddpfPixelFormat; }
  bool IsTexture() const { return (description_.ddsCaps.dwCaps & DDSCAPS_TEXTURE) != 0; }
  bool InSystemMemory() const { return (description_.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 description) override;
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) override;

 private:
  Ref<DirectDraw> owner_;
  DDSURFACEDESC2 description_;
  Palette* palette_ = nullptr;  // one reference held while attached
};

class Direct3D final : public SimObject<IDirect3D7> {
 public:
  explicit Direct3D(DirectDraw* owner) : owner_(owner) {}
  ~Direct3D() override { owner_->ForgetDirect3D(); }

  const DirectDraw* owner() const { return owner_.get(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback,
                                        LPVOID context) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceType, LPDIRECTDRAWSURFACE7 surface,
                                         LPDIRECT3DDEVICE7* device) override;
  HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceType,
                                               LPD3DENUMPIXELFORMATSCALLBACK callback,
                                               LPVOID context) override;

 private:
  const Role& role() const { return owner_->role(); }
  // The entry of the played driver's d3dDevices of this type, if listed.
  const D3dDeviceEntry* ListedDevice(REFCLSID deviceType) const;

  Ref<DirectDraw> owner_;
};

class Device final : public SimObject<IDirect3DDevice7> {
 public:
  // `rasterizer` is null for a hardware device, which the machine gives no
  // capabilities or formats.
  Device(Direct3D* direct3D, Surface* target, const Rasterizer* rasterizer);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 desc) override;
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback,
                                               LPVOID context) override;

 private:
  const Role& role() const { return surface_->owner()->role(); }

  Ref<Direct3D> direct3D_;
  Ref<Surface> surface_;
  const Rasterizer* rasterizer_;
};

// QueryInterface of the objects that offer no other interface: the
// surface, palette and device interfaces are all the system asks for.
HRESULT AnswerNoInterface(const Role& role, void** object);

// A callback may write into the texts it is given; it gets copies.
inline std::vector<char> Writable(const std::string& text) {
  return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// Reports `formats` one at a time to a pixel-format callback until it
// returns 0. Each report is a copy, so a callback cannot alter the machine.
HRESULT ReportFormats(const std::vector<DDPIXELFORMAT>& formats,
                      LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context);

}  // namespace sim

#endif  // PLATFORM_SIM_SIM_OBJECTS_H_
