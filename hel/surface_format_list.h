// The surface formats of one software rasterizer: every depth and texture
// format the platform reported, with its code and format flags.
//
// Nodes are only added at the head, so the list runs from the most recently
// reported format to the first; the capability cache stores them in that
// order. The list owns its nodes.
#ifndef HEL_SURFACE_FORMAT_LIST_H_
#define HEL_SURFACE_FORMAT_LIST_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "base/d3du_list.h"
#include "platform/platform.h"

struct CSurfaceFormatNode : public CD3duAlloc {
  CSurfaceFormatNode* next = nullptr;
  // SurfaceFormat code of `pixelFormat`; FORMAT_NONE when the table lacks it.
  int32_t format = 0;
  // The format exactly as the platform reported it.
  DDPIXELFORMAT pixelFormat = {};
  DWORD formatFlags = 0;
};

// `valid` tells whether the last addition succeeded (0 before any).
class CSurfaceFormatList final : public CD3duList<CSurfaceFormatNode> {
 public:
  // Adds a node for `pixelFormat` at the head, with its code and the flags
  // ProbeSurfaceFormat finds on the borrowed interfaces for device type
  // `deviceGuid`; returns 1 and sets `valid`. When the node cannot be
  // allocated, every format gathered so far is freed, `valid` becomes 0 and
  // the result is 0: a partial list must never be taken for the rasterizer's.
  uint32_t AddSurfaceFormat(const DDPIXELFORMAT& pixelFormat, IDirect3D7* direct3D,
                            IDirectDraw7* directDraw, const GUID& deviceGuid);
};

// What the format enumerations hand to EnumSurfaceFormatCallback. The
// interfaces and the list are borrowed, not owned.
struct FormatEnumContext {
  IDirect3D7* direct3D;
  IDirectDraw7* directDraw;
  CSurfaceFormatList* list;
  GUID deviceGuid;
};

// The callback of IDirect3D7::EnumZBufferFormats and
// IDirect3DDevice7::EnumTextureFormats; `context` is a FormatEnumContext.
// Adds the format to the context's list and stores the outcome in the list's
// `valid`: D3DENUMRET_OK to go on, D3DENUMRET_CANCEL after a failure. No
// exception leaves it.
HRESULT CALLBACK EnumSurfaceFormatCallback(DDPIXELFORMAT* pixelFormat, void* context);

#endif  // HEL_SURFACE_FORMAT_LIST_H_
