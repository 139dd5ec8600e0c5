// EnumDisplaySettings, not GetSystemMetrics: a program that is not aware of
// the DPI is told a scaled screen size by the latter, which no mode has.
#include <windows.h>

#include "base/desktop_size.h"

bool DesktopSize(DWORD* width, DWORD* height) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return false;
  if (mode.dmPelsWidth == 0 || mode.dmPelsHeight == 0) return false;
  *width = mode.dmPelsWidth;
  *height = mode.dmPelsHeight;
  return true;
}
