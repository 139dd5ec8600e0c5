#include "enum/video_mode_list.h"

#include "base/d3dx_exception.h"

int32_t CRefreshRateList::Compare(CRefreshRateNode* newNode, CRefreshRateNode* existing) {
  return newNode->refreshRate < existing->refreshRate ? 1 : 0;
}

uint32_t CRefreshRateList::Contains(DWORD refreshRate) const {
  for (const CRefreshRateNode* node = head; node != nullptr; node = node->next) {
    if (node->refreshRate == refreshRate) return 1;
  }
  return 0;
}

uint32_t CRefreshRateList::AddUnique(DWORD refreshRate) {
  if (Contains(refreshRate) == 0) {
    CRefreshRateNode* node = new CRefreshRateNode;
    if (node == nullptr) {
      valid = 0;
      return 0;
    }
    node->refreshRate = refreshRate;
    Insert(node);
  }
  valid = 1;
  return 1;
}

int32_t CVideoModeList::Compare(CVideoModeNode* newNode, CVideoModeNode* existing) {
  if (newNode->width != existing->width) return newNode->width < existing->width ? 1 : 0;
  if (newNode->height != existing->height) return newNode->height < existing->height ? 1 : 0;
  return newNode->bitsPerPixel <= existing->bitsPerPixel ? 1 : 0;
}

uint32_t CVideoModeList::FindVideoMode(CVideoModeNode** found, const VideoMode& mode) const {
  for (CVideoModeNode* node = head; node != nullptr; node = node->next) {
    if (node->width == mode.width && node->height == mode.height &&
        node->bitsPerPixel == mode.bitsPerPixel) {
      if (found != nullptr) *found = node;
      return 1;
    }
  }
  return 0;
}

void CVideoModeList::AddVideoMode(const VideoMode& mode) {
  CVideoModeNode* node = nullptr;
  if (FindVideoMode(&node, mode) != 0) {
    if (node->refreshRates.Contains(mode.refreshRate) != 0) return;
    // A rate that cannot be stored is raised like a mode that cannot: the
    // pair walk trusts pairCount, so the lists must never be left short of
    // what the platform reported without the caller knowing.
    if (node->refreshRates.AddUnique(mode.refreshRate) == 0) {
      D3DX_RAISE(RESULT_OUT_OF_MEMORY, "CVideoModeList::AddVideoMode - No memory");
    }
    ++pairCount;
    return;
  }

  node = new CVideoModeNode;
  if (node == nullptr) D3DX_RAISE(RESULT_OUT_OF_MEMORY, "CVideoModeList::AddVideoMode - No memory");
  node->width = mode.width;
  node->height = mode.height;
  node->bitsPerPixel = mode.bitsPerPixel;
  // The rate goes in before the mode is linked, so a failure leaves no mode
  // without rates behind.
  if (node->refreshRates.AddUnique(mode.refreshRate) == 0) {
    delete node;
    D3DX_RAISE(RESULT_OUT_OF_MEMORY, "CVideoModeList::AddVideoMode - No memory");
  }
  Insert(node);
  ++pairCount;
}
