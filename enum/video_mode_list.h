// The display modes of one DirectDraw device: one node per distinct width,
// height and depth, each with the ascending list of refresh rates at which
// the platform offers it.
//
// A mode list is filled while its device's modes are enumerated and is
// read-only afterwards. Both lists own their nodes.
#ifndef ENUM_VIDEO_MODE_LIST_H_
#define ENUM_VIDEO_MODE_LIST_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "base/d3du_list.h"
#include "enum/d3dx.h"

struct CRefreshRateNode : public CD3duAlloc {
  CRefreshRateNode* next = nullptr;
  // In hertz as the platform reports it; 0 is the platform's default rate.
  DWORD refreshRate = 0;
};

// Refresh rates ascending, 0 first, each at most once.
class CRefreshRateList final : public CD3duList<CRefreshRateNode> {
 public:
  // Nonzero when the new node's rate is strictly below the existing one's.
  int32_t Compare(CRefreshRateNode* newNode, CRefreshRateNode* existing) override;
  // 1 when a node holds `refreshRate`, else 0.
  uint32_t Contains(DWORD refreshRate) const;
  // Adds `refreshRate` unless it is held. Returns 1 when it is held
  // afterwards, 0 when a node could not be allocated; `valid` says the same.
  uint32_t AddUnique(DWORD refreshRate);
};

struct CVideoModeNode : public CD3duAlloc {
  CVideoModeNode* next = nullptr;
  DWORD width = 0;
  DWORD height = 0;
  DWORD bitsPerPixel = 0;
  CRefreshRateList refreshRates;
};

// Modes ascending by width, then height, then depth, each at most once.
// `count` is the number of modes; `pairCount` the number of (mode, rate)
// pairs, which is always the sum of the modes' rate counts.
class CVideoModeList final : public CD3duList<CVideoModeNode> {
 public:
  // Nonzero when the new node stands before the existing one: smaller width,
  // else smaller height, else a depth at most the existing one's.
  int32_t Compare(CVideoModeNode* newNode, CVideoModeNode* existing) override;

  // Adds the mode of `mode` when it is missing and its refresh rate when the
  // mode lacks it; an entry already held changes nothing. Raises
  // CD3DXException (RESULT_OUT_OF_MEMORY) when a mode or a rate node cannot
  // be allocated; the list is then as it was before the call.
  void AddVideoMode(const VideoMode& mode);

  // 1 when a node has the width, height and depth of `mode` (the refresh
  // rate is not looked at); its address goes to *found when `found` is not
  // null. 0 otherwise, *found untouched.
  uint32_t FindVideoMode(CVideoModeNode** found, const VideoMode& mode) const;

  uint32_t pairCount = 0;
};

#endif  // ENUM_VIDEO_MODE_LIST_H_
