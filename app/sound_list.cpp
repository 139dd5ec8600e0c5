// The sound half of the dialog: one record per reported DirectSound device,
// each tied to its entry in the sorted sound list by the entry's item data.
#include <cstring>

#include "app/setup_state.h"

BOOL CALLBACK SoundDeviceCallback(LPGUID guid, LPCSTR description, LPCSTR /*module*/,
                                  LPVOID context) {
  if (soundDeviceCount >= static_cast<DWORD>(kMaxSoundDevices)) return TRUE;
  SoundDeviceRecord& record = soundDevices[soundDeviceCount];
  ++soundDeviceCount;
  if (guid != nullptr) std::memcpy(&record.guid, guid, sizeof(record.guid));
  if (description == nullptr) description = "";
  std::strncpy(record.description, description, sizeof(record.description) - 1);
  record.description[sizeof(record.description) - 1] = '\0';

  HWND list = static_cast<HWND>(context);
  const LRESULT position =
      SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description));
  if (position >= 0) {
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(&record));
  }
  return TRUE;
}
