// Finding a setup.cfg choice on the machine as it is now. The file names a
// device by the layer's composed name and a sound device by DirectSound's
// description; the handle and the positions are only as good as the machine
// is unchanged, so names decide and numbers only break ties.
#include <cstring>

#include "enum/d3dx_setup.h"
#include "enum/export_guard.h"
#include "enum/setup_names.h"

namespace {

constexpr size_t kMaxNameLength = D3DX_SETUP_TEXT_SIZE - 1;

// Among the devices of the chosen name, the one with the chosen handle, else
// the first; with none of that name, the default device.
HRESULT ResolveDevice(const SetupChoice& choice, SetupResolution* found) {
  const DWORD count = D3DXQueryDeviceCount();
  bool named = false;
  for (DWORD handle = 0; handle < count; ++handle) {
    DeviceDescription device;
    const HRESULT result = D3DXGetDeviceDescription(handle, &device);
    if (FAILED(result)) return result;
    if (!SetupNamesMatch(device.name, choice.deviceName)) continue;
    const bool sameHandle =
        choice.deviceHandle >= 0 && device.handle == static_cast<DWORD>(choice.deviceHandle);
    if (!named || sameHandle) {
      found->device = device;
      found->deviceMatch = sameHandle ? D3DX_DEVICE_MATCH_NAME_AND_HANDLE : D3DX_DEVICE_MATCH_NAME;
      named = true;
    }
    if (sameHandle) break;
  }
  if (named) return S_OK;
  found->deviceMatch = D3DX_DEVICE_MATCH_DEFAULT;
  return D3DXGetDeviceDescription(D3DX_DEFAULT, &found->device);
}

// The chosen size in the device's plain list; of several entries of that
// size the one at the chosen index, else the first.
void ResolveMode(const SetupChoice& choice, SetupResolution* found) {
  const DWORD handle = found->device.handle;
  found->modeOffered = 0;
  found->modeIndex = 0;
  found->mode = VideoMode{choice.width, choice.height, choice.bitsPerPixel, 0};
  const DWORD count = D3DXQueryVideoModeCount(handle, 0);
  for (DWORD index = 0; index < count; ++index) {
    VideoMode mode{};
    if (FAILED(D3DXGetVideoMode(handle, 0, index, &mode))) continue;
    if (mode.width != choice.width || mode.height != choice.height ||
        mode.bitsPerPixel != choice.bitsPerPixel) {
      continue;
    }
    const bool atChosenIndex = choice.modeIndex >= 0 && index == static_cast<DWORD>(choice.modeIndex);
    if (!found->modeOffered || atChosenIndex) {
      found->modeOffered = 1;
      found->modeIndex = index;
      found->mode = mode;
    }
    if (atChosenIndex) break;
  }
}

struct SoundSearch {
  const char (&chosenName)[D3DX_SETUP_TEXT_SIZE];
  SetupResolution* found;
  bool matched;
};

BOOL CALLBACK MatchSoundDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  SoundSearch* search = static_cast<SoundSearch*>(context);
  if (description == nullptr || !SetupNamesMatch(description, search->chosenName)) return TRUE;
  SetupResolution* found = search->found;
  found->soundHasGuid = guid != nullptr ? 1 : 0;
  if (guid != nullptr) found->soundGuid = *guid;
  size_t length = 0;
  for (; length < kMaxNameLength && description[length] != '\0'; ++length) {
    found->soundDescription[length] = description[length];
  }
  found->soundDescription[length] = '\0';
  search->matched = true;
  return FALSE;
}

void ResolveSound(const SetupChoice& choice, SetupResolution* found) {
  found->soundHasGuid = 0;
  found->soundGuid = GUID{};
  found->soundDescription[0] = '\0';
  if (!choice.soundEnabled) {
    found->soundMatch = D3DX_SOUND_MATCH_DISABLED;
    return;
  }
  SoundSearch search{choice.soundName, found, false};
  // A failed enumeration after a match still leaves the match; one before
  // any leaves nothing to start, as a device that is gone does.
  DirectSoundEnumerateA(MatchSoundDevice, &search);
  found->soundMatch = search.matched ? D3DX_SOUND_MATCH_DESCRIPTION : D3DX_SOUND_MATCH_GONE;
}

HRESULT FailureResult(HRESULT result) { return result; }
const char* NoText(HRESULT) { return nullptr; }

}  // namespace

HRESULT D3DX_CALL D3DXResolveSetupChoice(const SetupChoice* choice, SetupResolution* resolution) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    if (choice == nullptr || resolution == nullptr) return E_INVALIDARG;
    const HRESULT started = D3DXInitialize();
    if (FAILED(started)) return started;
    SetupResolution found{};
    const HRESULT result = ResolveDevice(*choice, &found);
    if (FAILED(result)) return result;
    ResolveMode(*choice, &found);
    ResolveSound(*choice, &found);
    *resolution = found;
    return S_OK;
  });
}

const char* D3DX_CALL D3DXDeviceMismatchText(const SetupResolution* resolution) {
  return Guarded(NoText, [&]() -> const char* {
    if (resolution == nullptr) return nullptr;
    return resolution->deviceMatch == D3DX_DEVICE_MATCH_DEFAULT ? "device gone" : nullptr;
  });
}

const char* D3DX_CALL D3DXModeMismatchText(const SetupResolution* resolution) {
  return Guarded(NoText, [&]() -> const char* {
    if (resolution == nullptr) return nullptr;
    return resolution->modeOffered ? nullptr : "mode not offered by this device";
  });
}

const char* D3DX_CALL D3DXSoundMismatchText(const SetupResolution* resolution) {
  return Guarded(NoText, [&]() -> const char* {
    if (resolution == nullptr) return nullptr;
    switch (resolution->soundMatch) {
      case D3DX_SOUND_MATCH_DESCRIPTION:
        return nullptr;
      case D3DX_SOUND_MATCH_DISABLED:
        return "sound disabled";
      case D3DX_SOUND_MATCH_GONE:
        return "sound device gone";
    }
    return nullptr;
  });
}
