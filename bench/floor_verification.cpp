/*
 * Checks that a stored setup choice still exists on this machine: the driver first, then its
 * display mode, then its Direct3D device. Each search struct carries the wanted values into a
 * callback and the answer out, and the callback ends the enumeration at the first match. A true
 * result leaves the DirectDraw and Direct3D references with the caller; a failure goes through
 * Fail, which releases them.
 */
#include "bench/floor_verification.h"

#include <cstring>

#include "tests/consumer/game_demo/hresult_text.h"

namespace {

// A reported text as setup.exe writes it into setup.cfg: the first 255
// bytes, each CR and LF as a space (the file keeps its three lines). A name
// read back from the file can only equal a reported one in this form.
std::string AsWritten(std::string text) {
  // The cut comes before the replacement, which keeps the length: a CR LF pair becomes two spaces,
  // not one.
  if (text.size() > D3DX_SETUP_TEXT_SIZE - 1) text.resize(D3DX_SETUP_TEXT_SIZE - 1);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool BeginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

struct DriverSearch {
  const char* chosenName;
  bool found = false;
  bool hasGuid = false;
  GUID guid = {};
  std::string description;
};

// The first report of the chosen driver is the one to create: DirectDraw
// reports the primary display (no GUID) before the same adapter again.
BOOL WINAPI DriverCallback(GUID* guid, LPSTR description, LPSTR /*name*/, LPVOID context,
                           HMONITOR /*monitor*/) {
  DriverSearch* search = static_cast<DriverSearch*>(context);
  if (description == nullptr ||
      !BeginsWith(search->chosenName, AsWritten(std::string(description) + " \\ "))) {
    return TRUE;
  }
  search->found = true;
  // A null GUID means the primary display, so it is recorded apart from found; the value is copied
  // for use after the enumeration.
  search->hasGuid = guid != nullptr;
  if (guid != nullptr) search->guid = *guid;
  search->description = description;
  return FALSE;
}

struct ModeSearch {
  DWORD width, height, bitsPerPixel;
  bool found = false;
};

HRESULT WINAPI ModeCallback(LPDDSURFACEDESC2 mode, LPVOID context) {
  ModeSearch* search = static_cast<ModeSearch*>(context);
  // Only size and depth are compared; the refresh rate plays no part in the match.
  if (mode->dwWidth == search->width && mode->dwHeight == search->height &&
      mode->ddpfPixelFormat.dwRGBBitCount == search->bitsPerPixel) {
    search->found = true;
    return DDENUMRET_CANCEL;
  }
  return DDENUMRET_OK;
}

struct DeviceSearch {
  const char* chosenName;
  std::string driverDescription;
  bool found = false;
  GUID deviceType = {};
};

// The device completes the chosen name: "DRIVER \ DEVICE", as written.
HRESULT WINAPI DeviceCallback(LPSTR description, LPSTR /*name*/, LPD3DDEVICEDESC7 device,
                              LPVOID context) {
  DeviceSearch* search = static_cast<DeviceSearch*>(context);
  if (description == nullptr || device == nullptr ||
      AsWritten(search->driverDescription + " \\ " + description) != search->chosenName) {
    return D3DENUMRET_OK;
  }
  search->found = true;
  search->deviceType = device->deviceGUID;
  return D3DENUMRET_CANCEL;
}

template <typename T>
void ReleaseInterface(T** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

// On entry to VerifyChoice both pointers must be null or own a reference, as a failure before
// either is set releases them too. The result is always false, so a failing step can return this
// call directly.
bool Fail(VerifiedChoice* verified, std::string* failure, const std::string& text) {
  ReleaseInterface(&verified->direct3D);
  ReleaseInterface(&verified->directDraw);
  *failure = text;
  return false;
}

}  // namespace

bool VerifyChoice(const SetupChoice& choice, VerifiedChoice* verified, std::string* failure) {
  const std::string chosen = "\"" + std::string(choice.deviceName) + "\"";
  // The flags the layer enumerates with, so that the same drivers are found.
  DriverSearch driver;
  driver.chosenName = choice.deviceName;
  HRESULT result = DirectDrawEnumerateExA(DriverCallback, &driver,
                                          DDENUM_ATTACHEDSECONDARYDEVICES |
                                              DDENUM_DETACHEDSECONDARYDEVICES |
                                              DDENUM_NONDISPLAYDEVICES);
  if (FAILED(result)) return Fail(verified, failure, StepFailure("DirectDrawEnumerateExA", result));
  if (!driver.found) return Fail(verified, failure, "driver not there: no DirectDraw driver of " + chosen);

  result = DirectDrawCreateEx(driver.hasGuid ? &driver.guid : nullptr,
                              reinterpret_cast<void**>(&verified->directDraw), IID_IDirectDraw7, nullptr);
  if (FAILED(result)) {
    // Nulled so that Fail does not release whatever the failed call left there.
    verified->directDraw = nullptr;
    return Fail(verified, failure, StepFailure("DirectDrawCreateEx", result));
  }

  ModeSearch mode{choice.width, choice.height, choice.bitsPerPixel};
  result = verified->directDraw->EnumDisplayModes(0, nullptr, &mode, ModeCallback);
  if (FAILED(result)) return Fail(verified, failure, StepFailure("EnumDisplayModes", result));
  // A cancelled enumeration still returns success, so a missing mode shows only in mode.found.
  if (!mode.found) {
    return Fail(verified, failure,
                "mode not there: " + std::to_string(choice.width) + "x" + std::to_string(choice.height) +
                    "x" + std::to_string(choice.bitsPerPixel) + " is not offered by \"" +
                    driver.description + "\"");
  }

  // Asked of the object just created, so that EnumDevices lists the devices of the chosen driver.
  result = verified->directDraw->QueryInterface(IID_IDirect3D7,
                                                reinterpret_cast<void**>(&verified->direct3D));
  if (FAILED(result)) {
    verified->direct3D = nullptr;
    return Fail(verified, failure, StepFailure("QueryInterface (IDirect3D7)", result));
  }
  DeviceSearch device;
  device.chosenName = choice.deviceName;
  device.driverDescription = driver.description;
  result = verified->direct3D->EnumDevices(DeviceCallback, &device);
  if (FAILED(result)) return Fail(verified, failure, StepFailure("EnumDevices", result));
  if (!device.found) return Fail(verified, failure, "device not there: no Direct3D device of " + chosen);
  // Both references now stay in *verified, ready for FloorDisplay::Start to take over.
  verified->deviceType = device.deviceType;
  return true;
}
