/* The device list as a game in C reads it: only the six functions. */
#include "c_game.h"

/* The match is by equality, so any value other than these five prints as "unknown" and the JSON
   member still gets a string. */
static const char* level_name(DWORD level) {
  if (level == LEVEL_HW_TRANSFORM_LIGHTING) return "LEVEL_HW_TRANSFORM_LIGHTING";
  if (level == LEVEL_HW_RASTER) return "LEVEL_HW_RASTER";
  if (level == LEVEL_SW_RGB) return "LEVEL_SW_RGB";
  if (level == LEVEL_SW_REFERENCE) return "LEVEL_SW_REFERENCE";
  if (level == LEVEL_NULL_DEVICE) return "LEVEL_NULL_DEVICE";
  return "unknown";
}

/* One of the device's mode lists as a JSON array of arrays; 0 when every
 * entry could be read. */
static int print_modes(FILE* out, DWORD handle, DWORD flags) {
  /* The count and D3DXGetVideoMode below must get the same flags, since an index counts within the
     list those flags select. */
  DWORD count = D3DXQueryVideoModeCount(handle, flags);
  DWORD index;
  int failed = 0;
  fputc('[', out);
  for (index = 0; index < count; ++index) {
    VideoMode mode;
    HRESULT result = D3DXGetVideoMode(handle, flags, index, &mode);
    if (FAILED(result)) {
      fprintf(stderr, "D3DXGetVideoMode(%lu, %lu, %lu) failed: 0x%08lX\n", (unsigned long)handle,
              (unsigned long)flags, (unsigned long)index, (unsigned long)result);
      failed = 1;
      continue;
    }
    fprintf(out, "%s[%lu, %lu, %lu", index == 0 ? "" : ", ", (unsigned long)mode.width,
            (unsigned long)mode.height, (unsigned long)mode.bitsPerPixel);
    /* An entry has three numbers, such as [640, 480, 16], and a fourth, the rate, only when the
       list was asked for with rates. */
    if ((flags & VIDEOMODE_WITH_REFRESH) != 0) fprintf(out, ", %lu", (unsigned long)mode.refreshRate);
    fputc(']', out);
  }
  fputc(']', out);
  return failed;
}

/* Handles run from 0 to count - 1. Failures are reported on stderr, so out carries only the JSON,
   and one failed call does not stop the listing: it makes the result 1 at the end. */
int c_game_list_devices(FILE* out) {
  DWORD count = D3DXQueryDeviceCount();
  DWORD handle;
  int failed = 0;
  fprintf(out, "{\"count\": %lu, \"devices\": [", (unsigned long)count);
  for (handle = 0; handle < count; ++handle) {
    DeviceDescription device;
    HRESULT result = D3DXGetDeviceDescription(handle, &device);
    if (FAILED(result)) {
      fprintf(stderr, "D3DXGetDeviceDescription(%lu) failed: 0x%08lX\n", (unsigned long)handle,
              (unsigned long)result);
      failed = 1;
      continue;
    }
    fprintf(out, "%s{\"handle\": %lu, \"hardwareLevel\": \"%s\", \"name\": ", handle == 0 ? "" : ", ",
            (unsigned long)device.handle, level_name(device.hardwareLevel));
    c_game_json_string(out, device.name);
    fprintf(out, ", \"isPrimaryDisplay\": %lu, \"modes\": ", (unsigned long)device.isPrimaryDisplay);
    /* The |= keeps an earlier failure and still makes the call; a short-circuiting || would skip
       it and leave the member without a value. */
    failed |= print_modes(out, handle, 0);
    fprintf(out, ", \"modesWithRefresh\": ");
    failed |= print_modes(out, handle, VIDEOMODE_WITH_REFRESH);
    fputc('}', out);
  }
  fprintf(out, "]}\n");
  return failed;
}
