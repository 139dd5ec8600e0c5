// The best choice for this machine, as the setup dialog would have the
// player make it: only what the dialog lists can be picked, so that a file
// written from it reads back in the dialog as the player's own.
#include "enum/best_setup_choice.h"

#include <cstring>
#include <initializer_list>

#include "enum/export_guard.h"

namespace {

// The dialog's sound list keeps the first 20 devices reported.
constexpr int kListedSoundDevices = 20;

// The index of the first entry of the device's plain list, among those the
// dialog fetches, that equals `wanted`; false when there is none.
bool FindMode(DWORD handle, const AllowedMode& wanted, DWORD* index, VideoMode* mode) {
  const DWORD count = D3DXQueryVideoModeCount(handle, 0);
  for (DWORD i = 0; i < count; ++i) {
    VideoMode entry{};
    if (FAILED(D3DXGetVideoMode(handle, 0, i, &entry))) continue;
    if (SetupModeOffer(i, entry) == ModeOffer::kBeyondModeLimit) break;
    if (entry.width == wanted.width && entry.height == wanted.height &&
        entry.bitsPerPixel == wanted.bitsPerPixel) {
      *index = i;
      *mode = entry;
      return true;
    }
  }
  return false;
}

// The first entry of the table, in the table's order, that the device
// offers. The table is the team's order of preference, which no driver's
// list order (it differs from one driver to the next) can stand for.
bool FirstTableMode(DWORD handle, DWORD* index, VideoMode* mode) {
  for (int i = 0; i < allowedModeCount; ++i) {
    if (IsDesktopEntry(AllowedModeTable[i])) continue;  // a desktop of no known size
    if (FindMode(handle, AllowedModeTable[i], index, mode)) return true;
  }
  return false;
}

// Whether the device of `handle` is one the dialog lists and offers a mode
// of the table; the description and the mode in *pick when it is.
bool TryDevice(DWORD handle, BestSetupPick* pick) {
  DeviceDescription device{};
  if (FAILED(D3DXGetDeviceDescription(handle, &device))) return false;
  if (SetupDeviceOffer(device.handle, device.hardwareLevel) != DeviceOffer::kListed) return false;
  if (!FirstTableMode(device.handle, &pick->modeIndex, &pick->mode)) return false;
  pick->device = device;
  return true;
}

HRESULT FindDevice(BestSetupPick* pick) {
  const DWORD count = D3DXQueryDeviceCount();
  if (count == 0) {
    // The layer's own reason, when it has one.
    DeviceDescription ignored{};
    const HRESULT result = D3DXGetDeviceDescription(D3DX_DEFAULT, &ignored);
    return FAILED(result) ? result : RESULT_NO_HARDWARE_DEVICE;
  }
  // The layer's requests prefer a device on the primary display.
  if (TryDevice(LEVEL_HW_TRANSFORM_LIGHTING, pick) || TryDevice(LEVEL_HW_RASTER, pick)) {
    return S_OK;
  }
  for (const DWORD level : {LEVEL_HW_TRANSFORM_LIGHTING, LEVEL_HW_RASTER}) {
    for (DWORD handle = 0; handle < count; ++handle) {
      DeviceDescription device{};
      if (FAILED(D3DXGetDeviceDescription(handle, &device)) || device.hardwareLevel != level) continue;
      if (TryDevice(handle, pick)) return S_OK;
    }
  }
  return RESULT_NO_HARDWARE_DEVICE;
}

struct ReportedSound {
  bool hasGuid;
  GUID guid;
  char description[D3DX_SETUP_TEXT_SIZE];
};

struct SoundSurvey {
  int count;
  ReportedSound devices[kListedSoundDevices];
};

BOOL CALLBACK RecordSoundDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  SoundSurvey* survey = static_cast<SoundSurvey*>(context);
  if (survey->count >= kListedSoundDevices) return TRUE;
  ReportedSound& device = survey->devices[survey->count++];
  device.hasGuid = guid != nullptr;
  device.guid = guid != nullptr ? *guid : GUID{};
  std::strncpy(device.description, description != nullptr ? description : "",
               sizeof(device.description) - 1);
  device.description[sizeof(device.description) - 1] = '\0';
  return TRUE;
}

void FindSound(BestSetupPick* pick) {
  static SoundSurvey survey;
  survey.count = 0;
  // A failed enumeration keeps the devices reported before it, as the
  // dialog's list does.
  DirectSoundEnumerateA(RecordSoundDevice, &survey);
  pick->soundEnabled = false;
  pick->soundPosition = -1;
  pick->soundGuid = GUID{};
  pick->soundDescription[0] = '\0';
  if (survey.count == 0) return;
  int chosen = 0;
  for (int i = 0; i < survey.count; ++i) {
    if (!survey.devices[i].hasGuid) {
      chosen = i;
      break;
    }
  }
  // The list adds each text behind those that do not sort after it, so the
  // entry stands behind every smaller text and every equal one reported
  // before it.
  int position = 0;
  for (int i = 0; i < survey.count; ++i) {
    if (i == chosen) continue;
    const int order = lstrcmpiA(survey.devices[i].description, survey.devices[chosen].description);
    if (order < 0 || (order == 0 && i < chosen)) ++position;
  }
  pick->soundEnabled = true;
  pick->soundPosition = position;
  pick->soundGuid = survey.devices[chosen].guid;
  std::memcpy(pick->soundDescription, survey.devices[chosen].description, sizeof(pick->soundDescription));
}

HRESULT FailureResult(HRESULT result) { return result; }

// Copies a name as the setup program writes it: its first 255 bytes, each
// CR and LF a space.
void CopyWrittenName(const char* name, char (&out)[D3DX_SETUP_TEXT_SIZE]) {
  size_t length = 0;
  for (; length < sizeof(out) - 1 && name[length] != '\0'; ++length) {
    out[length] = name[length] == '\r' || name[length] == '\n' ? ' ' : name[length];
  }
  out[length] = '\0';
}

}  // namespace

HRESULT FindBestSetupChoice(BestSetupPick* pick) {
  const HRESULT started = D3DXInitialize();
  if (FAILED(started)) return started;
  static BestSetupPick found;
  found = BestSetupPick{};
  const HRESULT result = FindDevice(&found);
  if (FAILED(result)) return result;
  FindSound(&found);
  *pick = found;
  return S_OK;
}

void BestPickToChoice(const BestSetupPick& pick, SetupChoice* choice) {
  *choice = SetupChoice{};
  choice->deviceHandle = static_cast<int>(pick.device.handle);
  CopyWrittenName(pick.device.name, choice->deviceName);
  choice->modeIndex = static_cast<int>(pick.modeIndex);
  choice->width = pick.mode.width;
  choice->height = pick.mode.height;
  choice->bitsPerPixel = pick.mode.bitsPerPixel;
  choice->soundEnabled = pick.soundEnabled ? 1 : 0;
  choice->soundPosition = pick.soundEnabled ? pick.soundPosition : -1;
  if (pick.soundEnabled) CopyWrittenName(pick.soundDescription, choice->soundName);
}

HRESULT D3DX_CALL D3DXBestSetupChoice(SetupChoice* choice) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    if (choice == nullptr) return E_INVALIDARG;
    static BestSetupPick pick;
    UseProgramsModeTable();
    const HRESULT result = FindBestSetupChoice(&pick);
    if (FAILED(result)) return result;
    BestPickToChoice(pick, choice);
    return S_OK;
  });
}
