// The one header through which the system reaches its platform.
//
// The system's code calls the platform by the platform's own names. On
// Windows this header brings in the SDK; everywhere else it brings in our
// substitute declarations of the subset the system uses, implemented in the
// folders beside this one.
#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef DIRECTDRAW_VERSION
#define DIRECTDRAW_VERSION 0x0700
#endif
#ifndef DIRECT3D_VERSION
#define DIRECT3D_VERSION 0x0700
#endif
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#include <mmsystem.h>  // WAVEFORMATEX, which the lean windows.h leaves out
#include <dsound.h>
#include <shlobj.h>  // SHGetFolderPathA, the user's local application data
#else
#include "linux/win32_types.h"
#include "linux/win32_file.h"
#include "linux/shell_folders.h"
#include "linux/ui_language.h"
#include "linux/list_order.h"
#include "linux/directdraw.h"
#include "linux/direct3d.h"
#include "linux/directsound.h"
#include "dialog/win32_ui.h"
#endif

#endif  // PLATFORM_PLATFORM_H_
