// Tags of the chunk kinds d3dx.dat holds, as the u32 the file stores.
//
//   root -> VER -> { SW -> { 2D, 3D, 3DRF, 3DNL },
//                    HW -> DEV -> MODE -> { 2D, 3D, 3DTL },
//                    STRS -> STR..., FMTS -> FMT... }
// HW and STRS belong to other programs that share the file; they are kept in
// place and never written here.
#ifndef CACHE_CHUNK_TAGS_H_
#define CACHE_CHUNK_TAGS_H_

#include <cstdint>

#include "cache/coding.h"

namespace chunk_tags {

constexpr uint32_t kVersion = coding::MakeTag("VER");
constexpr uint32_t kSoftware = coding::MakeTag("SW");
constexpr uint32_t kDirectDrawCaps = coding::MakeTag("2D");
constexpr uint32_t kDeviceRgb = coding::MakeTag("3D");
constexpr uint32_t kDeviceReference = coding::MakeTag("3DRF");
constexpr uint32_t kDeviceNull = coding::MakeTag("3DNL");
constexpr uint32_t kHardware = coding::MakeTag("HW");
constexpr uint32_t kDevice = coding::MakeTag("DEV");
constexpr uint32_t kMode = coding::MakeTag("MODE");
constexpr uint32_t kDeviceTnl = coding::MakeTag("3DTL");
constexpr uint32_t kStrings = coding::MakeTag("STRS");
constexpr uint32_t kString = coding::MakeTag("STR");
constexpr uint32_t kFormats = coding::MakeTag("FMTS");
constexpr uint32_t kFormat = coding::MakeTag("FMT");

static_assert(kSoftware == 0x00005753u, "tags are stored first character lowest");

}  // namespace chunk_tags

#endif  // CACHE_CHUNK_TAGS_H_
