// Reads a capability cache file's bytes without trusting any of them.
//
// The header is checked as the layer checks it; then the chunks laid back
// to back from offset 40 are counted, and the tree is walked from the root
// along the links. Every link must point at the start of a chunk below the
// used end, a first-child link above the chunk holding it and a next-sibling
// link below it, and no chunk may be reached twice; so no damaged file can
// send the walk round in a circle. A fault ends the walk of that sibling
// chain only; the rest of the tree is still read.
#ifndef TOOLS_CACHE_VIEWER_H_
#define TOOLS_CACHE_VIEWER_H_

#include <cstddef>
#include <cstdint>

#include "tools/view_model.h"

namespace cache_view {

// The layer's own tree is five levels deep; deeper nesting is reported and
// not followed, which keeps the recursive walk and the report's destruction
// off the end of the stack.
constexpr uint32_t kMaxDepth = 64;

CacheReport ViewCache(const uint8_t* data, size_t size);

}  // namespace cache_view

#endif  // TOOLS_CACHE_VIEWER_H_
