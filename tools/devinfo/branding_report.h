// devinfo --branding: what setup.exe will show of a game team's setup.ini
// and logo, and every line or file it refuses, with the line and why.
#ifndef TOOLS_DEVINFO_BRANDING_REPORT_H_
#define TOOLS_DEVINFO_BRANDING_REPORT_H_

#include <string>

#include "app/branding.h"

namespace devinfo {

// The report of `shown`, read from the folder named `folder` in the text.
// Texts are printed as UTF-8, each control character (none passes the
// parser) aside.
std::string BrandingText(const branding::Branding& shown, const std::string& folder);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_BRANDING_REPORT_H_
