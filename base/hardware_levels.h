/* Device handles and hardware levels: the values a caller passes for "the
 * best device" or "the best device of this level". They are part of the
 * public interface, and the software rasterizer records are keyed by them.
 *
 * Plain C macros, so that the C interface (enum/d3dx_c.h) and the C++ code
 * share one definition; each expands to a DWORD where it is used, so this
 * header needs no platform header of its own. */
#ifndef BASE_HARDWARE_LEVELS_H_
#define BASE_HARDWARE_LEVELS_H_

/* Device handles 0 .. count-1 name devices; the top six values are requests. */
#define D3DX_DEFAULT ((DWORD)0xFFFFFFFFu)

/* Hardware levels: how much of the pipeline the device does in hardware. */
#define LEVEL_HW_TRANSFORM_LIGHTING ((DWORD)0xFFFFFFFAu)
#define LEVEL_HW_RASTER ((DWORD)0xFFFFFFFBu)
#define LEVEL_SW_RGB ((DWORD)0xFFFFFFFCu)
#define LEVEL_SW_REFERENCE ((DWORD)0xFFFFFFFDu)
#define LEVEL_NULL_DEVICE ((DWORD)0xFFFFFFFEu)

#endif /* BASE_HARDWARE_LEVELS_H_ */
