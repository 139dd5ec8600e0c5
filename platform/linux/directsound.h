// DirectSound declarations for the Linux build: only the device enumeration
// the setup dialog uses. Provided by the simulated machine (platform/sim).
#ifndef PLATFORM_LINUX_DIRECTSOUND_H_
#define PLATFORM_LINUX_DIRECTSOUND_H_

#include "win32_types.h"

#define DS_OK S_OK

typedef BOOL(CALLBACK* LPDSENUMCALLBACKA)(LPGUID guid, LPCSTR description, LPCSTR module,
                                          LPVOID context);

HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);

#endif  // PLATFORM_LINUX_DIRECTSOUND_H_
