/*
 * Holds the table of software rasterizers and searches it linearly by level or record tag. Results
 * point into the constant table, so callers never free them.
 */
#include "hel/rasterizers.h"

#include "base/hardware_levels.h"
#include "cache/chunk_tags.h"

// The member pointers let one loop reach each rasterizer's own fields in any CHelInfo. Keep
// kRasterizerCount equal to the rows: a larger count would add a zeroed row.
const Rasterizer kRasterizers[kRasterizerCount] = {
    {&CHelInfo::rgbAvailable, &CHelInfo::rgbInfo, &IID_IDirect3DRGBDevice, LEVEL_SW_RGB,
     "Microsoft Direct3D RGB Software Emulation", chunk_tags::kDeviceRgb},
    {&CHelInfo::refAvailable, &CHelInfo::refInfo, &IID_IDirect3DRefDevice, LEVEL_SW_REFERENCE,
     "Microsoft Direct3D Reference Rasterizer", chunk_tags::kDeviceReference},
    {&CHelInfo::nullAvailable, &CHelInfo::nullInfo, &IID_IDirect3DNullDevice, LEVEL_NULL_DEVICE,
     "Microsoft Direct3D Null Rasterizer", chunk_tags::kDeviceNull},
};

const Rasterizer* FindRasterizerByLevel(DWORD level) {
  for (const Rasterizer& rasterizer : kRasterizers) {
    if (rasterizer.level == level) return &rasterizer;
  }
  return nullptr;
}

const Rasterizer* FindRasterizerByRecordTag(uint32_t tag) {
  for (const Rasterizer& rasterizer : kRasterizers) {
    if (rasterizer.recordTag == tag) return &rasterizer;
  }
  return nullptr;
}
