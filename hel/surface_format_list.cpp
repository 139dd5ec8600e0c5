/*
 * Gathers surface formats while the platform enumerates them. The callback unpacks its context and
 * passes each reported format to the list, which looks up its code, probes its flags and links a
 * node. The result travels back as `valid` and as the value that continues or stops the
 * enumeration.
 */
#include "hel/surface_format_list.h"

#include "hel/surface_format_probe.h"

uint32_t CSurfaceFormatList::AddSurfaceFormat(const DDPIXELFORMAT& pixelFormat, IDirect3D7* direct3D,
                                              IDirectDraw7* directDraw, const GUID& deviceGuid) {
  CSurfaceFormatNode* node = new CSurfaceFormatNode;
  if (node == nullptr) {
    valid = 0;
    RemoveAll();
    return 0;
  }
  node->pixelFormat = pixelFormat;
  node->format = LookupSurfaceFormat(&pixelFormat);
  // Needs the code stored just above: FORMAT_NONE makes the probe judge the format by its reported
  // flags instead.
  node->formatFlags = ProbeSurfaceFormat(&pixelFormat, node->format, direct3D, directDraw, deviceGuid);
  AddHead(node);
  valid = 1;
  return 1;
}

HRESULT CALLBACK EnumSurfaceFormatCallback(DDPIXELFORMAT* pixelFormat, void* context) {
  FormatEnumContext* formats = static_cast<FormatEnumContext*>(context);
  if (formats == nullptr || formats->list == nullptr) return D3DENUMRET_CANCEL;
  // A report without a format has nothing to add; it neither counts as an
  // addition nor stops the enumeration.
  if (pixelFormat == nullptr) return D3DENUMRET_OK;
  try {
    const uint32_t added = formats->list->AddSurfaceFormat(*pixelFormat, formats->direct3D,
                                                           formats->directDraw, formats->deviceGuid);
    formats->list->valid = added;
    return added != 0 ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
  } catch (...) {
    // Nothing may unwind through the platform's enumeration.
    formats->list->valid = 0;
    // Formats added earlier stay in the list here, so `valid` must be checked before using it.
    return D3DENUMRET_CANCEL;
  }
}
