// IDirectDraw7, IDirectDrawSurface7 and IDirectDrawPalette of the simulated
// machine.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/sim/sim_objects.h"

namespace sim {
namespace {

// Answers DirectDraw calls from the Role an object was made with: its driver entry supplies modes
// and identifiers, and its machine supplies the emulation capabilities. Most methods take the same
// path: Guarded wraps the body, an output pointer is cleared, Enter may hand back a failure that
// ends the call, the arguments are checked, and only then is anything created or filled in.
// Surfaces and palettes reach the role through the DirectDraw object that made them, and a palette
// fits only surfaces of that same object. Display modes need an order of calls: the exclusive
// level first, then the mode, which is given back on request or on destruction.
const DDPIXELFORMAT& TableFormat(const char* name) { return FindKnownPixelFormat(name)->format; }

// The pixel format a display mode of `bpp` bits runs in.
const DDPIXELFORMAT& DisplayFormat(uint32_t bpp) {
  // Depths without a case of their own, 32 among them, get X8R8G8B8.
  switch (bpp) {
    case 4:
      return TableFormat("FORMAT_P4");
    case 8:
      return TableFormat("FORMAT_P8");
    case 16:
      return TableFormat("FORMAT_R5G6B5");
    case 24:
      return TableFormat("FORMAT_R8G8B8");
    default:
      return TableFormat("FORMAT_X8R8G8B8");
  }
}

// Copies `text` into a fixed field, cut to fit and always terminated.
template <size_t N>
void CopyText(const std::string& text, char (&field)[N]) {
  // N counts the terminator: a text of 10 characters going into a field of 8 copies 7 and puts the
  // zero at index 7. Bytes after the terminator are left as they were.
  const size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Does a mode the template asks for by its flags match (width, height, bpp,
// rate)? A rate is only compared when rates are being reported.
bool MatchesTemplate(const DDSURFACEDESC2* wanted, const DisplayMode& mode, uint32_t rate,
                     bool withRates) {
  if (wanted == nullptr) return true;
  const DWORD flags = wanted->dwFlags;
  if ((flags & DDSD_WIDTH) && wanted->dwWidth != mode.width) return false;
  if ((flags & DDSD_HEIGHT) && wanted->dwHeight != mode.height) return false;
  // Only the bit count of the template's format is compared; its channel masks play no part.
  if ((flags & DDSD_PIXELFORMAT) && wanted->ddpfPixelFormat.dwRGBBitCount != mode.bpp) return false;
  // A plain enumeration passes rate 0 for each mode, so comparing here without withRates would let
  // a template asking for 60 reject them all.
  if (withRates && (flags & DDSD_REFRESHRATE) && wanted->dwRefreshRate != rate) return false;
  return true;
}

// Any bit outside this mask makes EnumDisplayModes refuse the call. The 0x2 bit is accepted but
// does not change which modes are reported.
constexpr DWORD kKnownModeFlags = DDEDM_REFRESHRATES | 0x2u;  // 0x2: standard VGA modes
constexpr DWORD kKnownIdentifierFlags = DDGDI_GETHOSTIDENTIFIER;

// Whom GetDeviceIdentifier describes. A stacked 3D adapter (reported with a
// GUID and on no monitor of its own) works through the primary display's
// adapter, which is its host; every other driver is its own host.
const Driver* IdentifiedDriver(const Role& role, DWORD flags) {
  const Driver* driver = role.driver;
  if ((flags & DDGDI_GETHOSTIDENTIFIER) == 0 || !driver->guid.has_value() || driver->monitor != 0) return driver;
  // The first entry without a GUID, in the machine's listed order, counts as the primary display.
  // If none is listed, the adapter falls back to describing itself.
  for (const Driver& other : role.machine->drivers) {
    if (!other.guid.has_value()) return &other;
  }
  return driver;
}

}  // namespace

// Shared by Palette and Surface, which offer no further interfaces. A failure from Enter wins over
// both results below, and a null output pointer is a parameter error rather than E_NOINTERFACE.
HRESULT AnswerNoInterface(const Role& role, void** object) {
  return Guarded([&]() -> HRESULT {
    if (object != nullptr) *object = nullptr;
    if (auto failure = Enter(Operation::kQueryInterface, role)) return *failure;
    return object == nullptr ? DDERR_INVALIDPARAMS : E_NOINTERFACE;
  });
}

HRESULT DirectDraw::QueryInterface(REFIID iid, void** object) {
  return Guarded([&]() -> HRESULT {
    // Clearing comes before Enter so that a caller also finds null in its pointer when the call
    // ends in a configured failure.
    if (object != nullptr) *object = nullptr;
    if (auto failure = Enter(Operation::kQueryInterface, role_)) return *failure;
    if (object == nullptr) return DDERR_INVALIDPARAMS;
    if (IsEqualIID(iid, IID_IDirectDraw7)) {
      AddRef();
      *object = static_cast<IDirectDraw7*>(this);
      return DD_OK;
    }
    if (!IsEqualIID(iid, IID_IDirect3D7)) return E_NOINTERFACE;
    // The Direct3D object is made on the first request and handed out again later. Only the reuse
    // path adds a reference, so a new object has to start out with the caller's reference already
    // counted.
    if (direct3D_ != nullptr) {
      direct3D_->AddRef();
    } else {
      direct3D_ = new Direct3D(this);
    }
    *object = static_cast<IDirect3D7*>(direct3D_);
    return DD_OK;
  });
}

HRESULT DirectDraw::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                  IUnknown* outer) {
  return Guarded([&]() -> HRESULT {
    if (palette != nullptr) *palette = nullptr;
    if (auto failure = Enter(Operation::kCreatePalette, role_)) return *failure;
    // The entries must be given, but they are not passed on to the Palette, which gets only its
    // owner.
    if (palette == nullptr || entries == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    // Only 8-bit palettes are modelled; they are all the system attaches.
    if ((flags & DDPCAPS_8BIT) == 0) return DDERR_INVALIDPARAMS;
    *palette = new Palette(this);
    return DD_OK;
  });
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                  IUnknown* outer) {
  return Guarded([&]() -> HRESULT {
    if (surface != nullptr) *surface = nullptr;
    if (auto failure = Enter(Operation::kCreateSurface, role_)) return *failure;
    if (description == nullptr || surface == nullptr || outer != nullptr) {
      return DDERR_INVALIDPARAMS;
    }
    const DDSURFACEDESC2& wanted = *description;
    // The caps flag is required because ddsCaps decides below whether the surface is the primary
    // one.
    if (wanted.dwSize != sizeof(DDSURFACEDESC2) || (wanted.dwFlags & DDSD_CAPS) == 0) {
      return DDERR_INVALIDPARAMS;
    }
    // Anything but the primary surface needs its size.
    const bool primary = (wanted.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
    const DWORD sized = DDSD_WIDTH | DDSD_HEIGHT;
    // Both bits must be set, so a description naming only DDSD_WIDTH is refused even if dwHeight
    // holds a number.
    if (!primary &&
        ((wanted.dwFlags & sized) != sized || wanted.dwWidth == 0 || wanted.dwHeight == 0)) {
      return DDERR_INVALIDPARAMS;
    }
    // The format's own size field is checked, not whether its masks describe a known format.
    if ((wanted.dwFlags & DDSD_PIXELFORMAT) &&
        wanted.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT)) {
      return DDERR_INVALIDPIXELFORMAT;
    }
    *surface = new Surface(this, wanted);
    return DD_OK;
  });
}

HRESULT DirectDraw::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 surfaceDesc, LPVOID context,
                                     LPDDENUMMODESCALLBACK2 callback) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kEnumDisplayModes, role_)) return *failure;
    if (callback == nullptr || (flags & ~kKnownModeFlags) != 0) return DDERR_INVALIDPARAMS;
    if (surfaceDesc != nullptr && surfaceDesc->dwSize != sizeof(DDSURFACEDESC2)) {
      return DDERR_INVALIDPARAMS;
    }
    const bool withRates = (flags & DDEDM_REFRESHRATES) != 0;
    // One entry of 0 makes the inner loop run once. It also serves a mode that lists no rates when
    // rates were asked for, which would otherwise not be reported at all.
    static const std::vector<uint32_t> kDefaultRate = {0};
    for (const DisplayMode& mode : role_.driver->modes) {
      // Without DDEDM_REFRESHRATES a mode is reported once, at the default rate.
      const std::vector<uint32_t>& rates =
          withRates && !mode.rates.empty() ? mode.rates : kDefaultRate;
      for (uint32_t rate : rates) {
        if (!MatchesTemplate(surfaceDesc, mode, rate, withRates)) continue;
        // Built afresh for each report, so whatever a callback writes into it cannot reach the
        // next one.
        DDSURFACEDESC2 report{};
        report.dwSize = sizeof report;
        report.dwFlags =
            DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        report.dwWidth = mode.width;
        report.dwHeight = mode.height;
        // Bits per row rounded up to whole bytes: 640 pixels at 16 bits give (10240 + 7) / 8 =
        // 1280, and 321 pixels at 4 bits give (1284 + 7) / 8 = 161.
        report.lPitch = static_cast<LONG>((mode.width * mode.bpp + 7) / 8);
        report.dwRefreshRate = rate;
        report.ddpfPixelFormat = DisplayFormat(mode.bpp);
        // Cancelling leaves both loops at once and still counts as success.
        if (InvokeCallback(callback, &report, context) == DDENUMRET_CANCEL) return DD_OK;
      }
    }
    return DD_OK;
  });
}

HRESULT DirectDraw::GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kGetCaps, role_)) return *failure;
    if (driverCaps == nullptr && helCaps == nullptr) return DDERR_INVALIDPARAMS;
    // A block whose size the caller did not set is a caller's mistake that
    // would go unnoticed if we filled it anyway.
    for (const DDCAPS* caps : {driverCaps, helCaps}) {
      // Both blocks are checked before either is written, so a refused call leaves the two of them
      // untouched.
      if (caps != nullptr && caps->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
    }
    // The hardware's own capabilities are not part of the machine.
    if (driverCaps != nullptr) {
      // Starts after the first DWORD, dwSize, so the size the caller set survives.
      std::memset(reinterpret_cast<char*>(driverCaps) + sizeof(DWORD), 0,
                  sizeof(DDCAPS) - sizeof(DWORD));
    }
    if (helCaps != nullptr) {
      // The copy below replaces the whole block, dwSize included, so the checked size is kept
      // aside and put back. The machine's words must cover sizeof(DDCAPS) bytes.
      const DWORD size = helCaps->dwSize;
      std::memcpy(helCaps, role_.machine->software.helCaps.data(), sizeof(DDCAPS));
      helCaps->dwSize = size;
    }
    return DD_OK;
  });
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kSetCooperativeLevel, role_)) return *failure;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // Equal means that both flags or neither was given; exactly one has to be chosen.
    if (normal == exclusive) return DDERR_INVALIDPARAMS;
    if (exclusive && (window == nullptr || (flags & DDSCL_FULLSCREEN) == 0)) {
      return DDERR_INVALIDPARAMS;
    }
    // SetDisplayMode depends on this. Going back to the normal level bars further mode changes but
    // does not itself give back a mode already taken.
    exclusive_ = exclusive;
    return DD_OK;
  });
}

// Gives the mode back even if RestoreDisplayMode was not called. It also runs for objects that
// never set a mode.
DirectDraw::~DirectDraw() { GiveBackDisplayMode(this); }

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                   DWORD /*refreshRate*/, DWORD /*flags*/) {
  return Guarded([&]() -> HRESULT {
    // Enter is not consulted here, so a failure configured for the driver does not reach this
    // call.
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    for (const DisplayMode& mode : role_.driver->modes) {
      // Size and depth must match a listed mode exactly; the requested refresh rate and flags are
      // ignored.
      if (mode.width == width && mode.height == height && mode.bpp == bitsPerPixel) {
        TakeDisplayMode(this, DisplayModeNow{width, height, bitsPerPixel});
        return DD_OK;
      }
    }
    return DDERR_INVALIDMODE;
  });
}

HRESULT DirectDraw::RestoreDisplayMode() {
  // Needs no exclusive level and reports success whether or not this object had set a mode.
  GiveBackDisplayMode(this);
  return DD_OK;
}

HRESULT DirectDraw::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kGetDeviceIdentifier, role_)) return *failure;
    if (identifier == nullptr || (flags & ~kKnownIdentifierFlags) != 0) {
      return DDERR_INVALIDPARAMS;
    }
    *identifier = DDDEVICEIDENTIFIER2{};
    // The structure has just been zeroed, so members the driver entry does not supply, such as the
    // vendor id, read as zero.
    const Driver* driver = IdentifiedDriver(role_, flags);
    CopyText(driver->name, identifier->szDriver);
    CopyText(driver->description, identifier->szDescription);
    identifier->guidDeviceIdentifier = driver->deviceIdentifier;
    return DD_OK;
  });
}

HRESULT Palette::QueryInterface(REFIID /*iid*/, void** object) {
  return AnswerNoInterface(owner_->role(), object);
}

Surface::Surface(DirectDraw* owner, const DDSURFACEDESC2& description)
    : owner_(owner), description_(description) {
  // The description is handed back by GetSurfaceDesc, so a pointer the creator left in it must not
  // travel along.
  description_.lpSurface = nullptr;
  // A surface made without a pixel format takes the display's.
  if ((description_.dwFlags & DDSD_PIXELFORMAT) == 0) {
    description_.dwFlags |= DDSD_PIXELFORMAT;
    // This is X8R8G8B8 whatever the display mode; DisplayFormat is not asked.
    description_.ddpfPixelFormat = TableFormat("FORMAT_X8R8G8B8");
  }
}

Surface::~Surface() {
  // Drops the reference SetPalette took.
  if (palette_ != nullptr) palette_->Release();
}

HRESULT Surface::QueryInterface(REFIID /*iid*/, void** object) {
  return AnswerNoInterface(owner_->role(), object);
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 description) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kGetSurfaceDesc, owner_->role())) return *failure;
    // The caller's block is overwritten whole. Its dwSize stays right because CreateSurface
    // accepts only descriptions of this same size.
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
      return DDERR_INVALIDPARAMS;
    }
    *description = description_;
    return DD_OK;
  });
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE palette) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = Enter(Operation::kSetPalette, owner_->role())) return *failure;
    Palette* attached = nullptr;
    // A null palette skips these checks and just detaches the current one, whatever the surface's
    // format.
    if (palette != nullptr) {
      attached = dynamic_cast<Palette*>(palette);
      // Refuses palettes of another implementation, for which the cast gives null, and palettes
      // made by another DirectDraw object.
      if (attached == nullptr || attached->owner() != owner_.get()) return DDERR_INVALIDPARAMS;
      if ((description_.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) == 0) {
        return DDERR_INVALIDPIXELFORMAT;
      }
      attached->AddRef();  // before the release below: it may be the same palette
    }
    // If the surface holds the last reference and the same palette is set again, the count goes
    // from 1 to 2 and back to 1. Releasing first would take it to 0 and destroy the palette.
    if (palette_ != nullptr) palette_->Release();
    palette_ = attached;
    return DD_OK;
  });
}

}  // namespace sim
