// What the layer knows about the platform's software rendering: the
// capabilities of DirectDraw's hardware emulation layer, and one record per
// software rasterizer (RGB emulation, reference, null) with its name, its
// Direct3D device capabilities and its classified surface formats.
//
// One CHelInfo exists per build of the layer. It is constructed before the
// DirectDraw devices are enumerated (which mark the rasterizers on offer) and
// initialised after.
#ifndef HEL_HEL_INFO_H_
#define HEL_HEL_INFO_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "hel/surface_format_list.h"
#include "platform/platform.h"

class CCacheFile;

// One software rasterizer. Owns its name and formats.
class CSwDeviceInfo : public CD3duAlloc {
 public:
  CSwDeviceInfo();
  ~CSwDeviceInfo();
  CSwDeviceInfo(const CSwDeviceInfo&) = delete;
  CSwDeviceInfo& operator=(const CSwDeviceInfo&) = delete;

  // Display name, a heap copy; none until Initialize names the record.
  char* name = nullptr;
  // 1 once `formats` holds the rasterizer's complete format list.
  uint32_t complete = 0;
  D3DDEVICEDESC7 caps;
  CSurfaceFormatList formats;
};

class CHelInfo : public CD3duAlloc {
 public:
  // Empty: helCaps not filled (dwSize 0), no rasterizer marked, no record.
  // Makes no platform call.
  CHelInfo();
  // Destroys the records, RGB, reference, null.
  ~CHelInfo();
  CHelInfo(const CHelInfo&) = delete;
  CHelInfo& operator=(const CHelInfo&) = delete;

  // Loads what `cache` holds (it may be null: no cache), then measures
  // what is still missing: the emulation capabilities when helCaps is not
  // filled, and a record for every rasterizer that is marked available and
  // has none; then names every record that lacks a name. A rasterizer whose
  // device cannot be created loses its mark and gets no record; that is not
  // a failure. Raises CD3DXException on failure: a platform call that fails
  // gives its own result, a record or name that cannot be allocated
  // RESULT_OUT_OF_MEMORY, and failures of GenerateSurfaceFormatList go on
  // unchanged. Every platform object it acquired is released on every way
  // out; records made before a failure stay in the object. The cache is
  // opened for the span of the call, new measurements are stored in it, and
  // it is closed again on every way out.
  void Initialize(CCacheFile* cache);

  // Fills the formats of the record of `level` (LEVEL_SW_RGB,
  // LEVEL_SW_REFERENCE or LEVEL_NULL_DEVICE), which must exist, and marks it
  // complete. Any other level, or a missing record, does nothing. Raises
  // CD3DXException: a failing platform call with its result;
  // RESULT_NO_DEPTH_FORMAT when no depth format arrives or an addition
  // failed. Releases every platform object it acquired.
  void GenerateSurfaceFormatList(DWORD level);

  // True while the emulation capabilities, or the complete record of a
  // rasterizer marked available, are still to be had.
  bool LacksMeasurement() const;

  // Emulation capabilities; valid when dwSize is sizeof(DDCAPS).
  DDCAPS helCaps;
  // Set by the Direct3D device enumeration when any DirectDraw device offers
  // the rasterizer; cleared by Initialize when its device cannot be created.
  uint32_t rgbAvailable = 0;
  uint32_t refAvailable = 0;
  uint32_t nullAvailable = 0;
  CSwDeviceInfo* rgbInfo = nullptr;
  CSwDeviceInfo* refInfo = nullptr;
  CSwDeviceInfo* nullInfo = nullptr;
};

#endif  // HEL_HEL_INFO_H_
