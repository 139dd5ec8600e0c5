// devinfo --branding: what setup.exe will show of a game team's setup.ini
// and logo, and every line or file it refuses, with the line and why.
#ifndef TOOLS_DEVINFO_BRANDING_REPORT_H_
#define TOOLS_DEVINFO_BRANDING_REPORT_H_

#include <string>

#include "app/branding.h"
#include "app/dialog_language.h"

namespace devinfo {

// The dialog's language for a player of `playerTag` (empty: the user's
// interface language, as the dialog asks the platform for it), before
// setup.ini's Language= (which Load applies to the texts, and the report
// to the language).
const DialogLanguage& PlayersDialogLanguage(const std::string& playerTag);

// The report of `shown`, read from the folder named `folder` in the text,
// for the dialog in language `player` unless `shown` names another with
// Language=; `playerTag` is the tag the language was asked for, empty for
// the user's. Texts are printed as UTF-8, each control character (none
// passes the parser) aside.
std::string BrandingText(const branding::Branding& shown, const std::string& folder, const DialogLanguage& player,
                         const std::string& playerTag);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_BRANDING_REPORT_H_
