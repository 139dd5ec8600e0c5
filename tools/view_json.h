// The JSON form of an view, one object: the header, the chunk tree
// with each chunk's children nested in it, the chunks no link reached and the
// damage findings. Offsets, lengths and counts are numbers; bit patterns
// (tags, versions, flags, masks, structure words) are "0x..." strings.
#ifndef TOOLS_VIEW_JSON_H_
#define TOOLS_VIEW_JSON_H_

#include <string>

#include <nlohmann/json.hpp>

#include "tools/view_model.h"

namespace cache_view {

nlohmann::ordered_json ToJson(const CacheReport& report, const std::string& fileName);

}  // namespace cache_view

#endif  // TOOLS_VIEW_JSON_H_
