// The three software rasterizers (RGB emulation, reference, null): the one
// table every walk over them uses, for measuring, naming, storing in
// d3dx.dat and destruction, always in this order.
#ifndef HEL_RASTERIZERS_H_
#define HEL_RASTERIZERS_H_

#include <cstddef>
#include <cstdint>

#include "hel/hel_info.h"
#include "platform/platform.h"

struct Rasterizer {
  // Its availability mark and record in CHelInfo.
  uint32_t CHelInfo::*available;
  CSwDeviceInfo* CHelInfo::*record;
  const GUID* deviceGuid;
  DWORD level;
  // The display name its record gets.
  const char* name;
  // The tag of its device record in d3dx.dat.
  uint32_t recordTag;
};

constexpr size_t kRasterizerCount = 3;
extern const Rasterizer kRasterizers[kRasterizerCount];

// The rasterizer of `level`, or null.
const Rasterizer* FindRasterizerByLevel(DWORD level);
// The rasterizer whose records d3dx.dat stores under `tag`, or null.
const Rasterizer* FindRasterizerByRecordTag(uint32_t tag);

#endif  // HEL_RASTERIZERS_H_
