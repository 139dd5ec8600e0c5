// The human-readable form of an inspection: the header, one line per chunk
// indented by depth with its decoded record, the chunks no link reached and the
// damage findings.
#ifndef TOOLS_INSPECTION_TEXT_H_
#define TOOLS_INSPECTION_TEXT_H_

#include <ostream>
#include <string>

#include "tools/inspection_model.h"

namespace cache_inspect {

void WriteText(const CacheReport& report, const std::string& fileName, std::ostream& out);

}  // namespace cache_inspect

#endif  // TOOLS_INSPECTION_TEXT_H_
