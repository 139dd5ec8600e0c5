// Bitmap objects of the Linux dialog host: a program's bitmap resource at the
// size it asked for. The terminal has no pixels to hold, so an object is
// the resource it came from and its size; drawing scales the resource to the
// cells a picture control covers.
#include <cstring>
#include <map>

#include "platform/bmp_image.h"
#include "platform/dialog/resources.h"
#include "platform/dialog/window_system.h"

namespace dlghost {
namespace {

struct BitmapObject {
  int resourceId;
  LONG width;
  LONG height;
};

struct BitmapTable {
  std::map<HGDIOBJ, BitmapObject> live;
  // Handles are never reused, so a deleted one is always recognised.
  uintptr_t nextHandle = 0x20000;
};

BitmapTable& Table() {
  static BitmapTable table;
  return table;
}

}  // namespace

int BitmapResourceOf(HGDIOBJ bitmap) {
  const auto found = Table().live.find(bitmap);
  return found == Table().live.end() ? 0 : found->second.resourceId;
}

}  // namespace dlghost

HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT) {
  if (type != IMAGE_BITMAP || !IS_INTRESOURCE(name) || width < 0 || height < 0) return nullptr;
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  const dlghost::BitmapResource* resource = dlghost::FindBitmap(id);
  bmp::Image image;
  const char* reason = nullptr;
  if (resource == nullptr || !bmp::DecodeBmp(resource->bytes, resource->bytes + resource->size,
                                             bmp::kMaxResourceSide, &image, &reason)) {
    return nullptr;
  }
  // A size of zero is the resource's own, as on the platform.
  dlghost::BitmapTable& table = dlghost::Table();
  table.nextHandle += 4;
  HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(table.nextHandle);
  table.live[handle] = {id, width == 0 ? image.width : width, height == 0 ? image.height : height};
  return handle;
}

int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
  const auto found = dlghost::Table().live.find(object);
  if (found == dlghost::Table().live.end()) return 0;
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bitmap = {};
  bitmap.bmWidth = found->second.width;
  bitmap.bmHeight = found->second.height;
  bitmap.bmPlanes = 1;
  bitmap.bmBitsPixel = 24;
  bitmap.bmWidthBytes = (found->second.width * 3 + 3) / 4 * 4;
  std::memcpy(buffer, &bitmap, sizeof(bitmap));
  return static_cast<int>(sizeof(BITMAP));
}

BOOL WINAPI DeleteObject(HGDIOBJ object) { return dlghost::Table().live.erase(object) == 1; }
