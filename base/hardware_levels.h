// Device handles and hardware levels: the values a caller passes for "the
// best device" or "the best device of this level". They are part of the
// public interface, and the software rasterizer records are keyed by them.
#ifndef BASE_HARDWARE_LEVELS_H_
#define BASE_HARDWARE_LEVELS_H_

#include "platform/platform.h"

// Device handles 0 .. count-1 name devices; the top six values are requests.
constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;

// Hardware levels: how much of the pipeline the device does in hardware.
constexpr DWORD LEVEL_HW_TRANSFORM_LIGHTING = 0xFFFFFFFAu;
constexpr DWORD LEVEL_HW_RASTER = 0xFFFFFFFBu;
constexpr DWORD LEVEL_SW_RGB = 0xFFFFFFFCu;
constexpr DWORD LEVEL_SW_REFERENCE = 0xFFFFFFFDu;
constexpr DWORD LEVEL_NULL_DEVICE = 0xFFFFFFFEu;

#endif  // BASE_HARDWARE_LEVELS_H_
