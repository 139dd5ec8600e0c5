// The human-readable form of an view: the header, one line per chunk
// indented by depth with its decoded record, the chunks no link reached and the
// damage findings.
#ifndef TOOLS_VIEW_TEXT_H_
#define TOOLS_VIEW_TEXT_H_

#include <ostream>
#include <string>

#include "tools/view_model.h"

namespace cache_view {

void WriteText(const CacheReport& report, const std::string& fileName, std::ostream& out);

}  // namespace cache_view

#endif  // TOOLS_VIEW_TEXT_H_
