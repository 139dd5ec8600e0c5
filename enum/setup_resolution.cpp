// Finding a setup.cfg choice on the machine as it is now. The file names a
// device by the layer's composed name and a sound device by DirectSound's
// description; the handle and the positions are only as good as the machine
// is unchanged, so names decide and numbers only break ties.
#include <cstring>

#include "enum/d3dx_setup.h"

namespace {

constexpr size_t kMaxNameLength = D3DX_SETUP_TEXT_SIZE - 1;

// True when `reported`, written into setup.cfg now, would read back as
// `chosen`: the setup program keeps the first 255 bytes of a name and
// writes each CR and LF in it as a space, so that the file keeps three
// lines.
bool NamesMatch(const char* reported, const char* chosen) {
  size_t i = 0;
  for (; i < kMaxNameLength && reported[i] != '\0'; ++i) {
    const char c = reported[i] == '\r' || reported[i] == '\n' ? ' ' : reported[i];
    if (chosen[i] != c) return false;
  }
  return chosen[i] == '\0';
}

// Among the devices of the chosen name, the one with the chosen handle, else
// the first; with none of that name, the default device.
HRESULT ResolveDevice(const SetupChoice& choice, SetupResolution* found) {
  const DWORD count = D3DXQueryDeviceCount();
  bool named = false;
  for (DWORD handle = 0; handle < count; ++handle) {
    DeviceDescription device;
    const HRESULT result = D3DXGetDeviceDescription(handle, &device);
    if (FAILED(result)) return result;
    if (!NamesMatch(device.name, choice.deviceName)) continue;
    const bool sameHandle =
        choice.deviceHandle >= 0 && device.handle == static_cast<DWORD>(choice.deviceHandle);
    if (!named || sameHandle) {
      found->device = device;
      found->deviceMatch = sameHandle ? SetupDeviceMatch::kNameAndHandle : SetupDeviceMatch::kName;
      named = true;
    }
    if (sameHandle) break;
  }
  if (named) return S_OK;
  found->deviceMatch = SetupDeviceMatch::kDefault;
  return D3DXGetDeviceDescription(D3DX_DEFAULT, &found->device);
}

// The chosen size in the device's plain list; of several entries of that
// size the one at the chosen index, else the first.
void ResolveMode(const SetupChoice& choice, SetupResolution* found) {
  const DWORD handle = found->device.handle;
  found->modeOffered = false;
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
      found->modeOffered = true;
      found->modeIndex = index;
      found->mode = mode;
    }
    if (atChosenIndex) break;
  }
}

struct SoundSearch {
  const char* chosenName;
  SetupResolution* found;
  bool matched;
};

BOOL CALLBACK MatchSoundDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  SoundSearch* search = static_cast<SoundSearch*>(context);
  if (description == nullptr || !NamesMatch(description, search->chosenName)) return TRUE;
  SetupResolution* found = search->found;
  found->soundHasGuid = guid != nullptr;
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
  found->soundHasGuid = false;
  found->soundGuid = GUID{};
  found->soundDescription[0] = '\0';
  if (!choice.soundEnabled) {
    found->soundMatch = SetupSoundMatch::kDisabled;
    return;
  }
  SoundSearch search{choice.soundName, found, false};
  // A failed enumeration after a match still leaves the match; one before
  // any leaves nothing to start, as a device that is gone does.
  DirectSoundEnumerateA(MatchSoundDevice, &search);
  found->soundMatch = search.matched ? SetupSoundMatch::kDescription : SetupSoundMatch::kGone;
}

}  // namespace

HRESULT D3DXResolveSetupChoice(const SetupChoice& choice, SetupResolution* resolution) {
  if (resolution == nullptr) return E_INVALIDARG;
  const HRESULT started = D3DXInitialize();
  if (FAILED(started)) return started;
  SetupResolution found{};
  const HRESULT result = ResolveDevice(choice, &found);
  if (FAILED(result)) return result;
  ResolveMode(choice, &found);
  ResolveSound(choice, &found);
  *resolution = found;
  return S_OK;
}

const char* D3DXDeviceMismatchText(const SetupResolution& resolution) {
  return resolution.deviceMatch == SetupDeviceMatch::kDefault ? "device gone" : nullptr;
}

const char* D3DXModeMismatchText(const SetupResolution& resolution) {
  return resolution.modeOffered ? nullptr : "mode not offered by this device";
}

const char* D3DXSoundMismatchText(const SetupResolution& resolution) {
  switch (resolution.soundMatch) {
    case SetupSoundMatch::kDescription:
      return nullptr;
    case SetupSoundMatch::kDisabled:
      return "sound disabled";
    case SetupSoundMatch::kGone:
      return "sound device gone";
  }
  return nullptr;
}
