/*
 * Turns the game team's setup.ini and logo into one Branding value. Load reads the ini's bytes and
 * passes the parsed ini to FromIni, which fills in the texts, modes and logo name; Load then reads
 * and decodes that logo. Trouble is reported through the has-flags and the problem list, so the
 * caller gets a Branding to show in any case.
 */
#include "app/branding.h"

namespace branding {

Branding FromIni(const setup_ini::SetupIni& ini, std::string_view language) {
  Branding result;
  for (const setup_ini::Refusal& refusal : ini.Refusals()) {
    result.problems.push_back(Problem{kIniName, refusal.line, refusal.reason});
  }
  result.language = ini.Language();
  result.modes = ModesOf(ini);
  // From here `language` may be a view into result.language, so that string must not change before
  // the last Find below.
  if (!result.language.empty()) language = result.language;
  if (const std::string* title = ini.Find(setup_ini::kTitle, language)) {
    result.hasTitle = true;
    result.title = *title;
  }
  for (int i = 0; i < setup_ini::kCreditLines; ++i) {
    if (const std::string* credit = ini.Find(setup_ini::kCreditKeys[i], language)) {
      result.hasCredit[i] = true;
      result.credits[i] = *credit;
    }
  }
  if (const std::string* logo = ini.Find(setup_ini::kLogo, language)) result.logoName = *logo;
  return result;
}

Branding Load(const FolderName& folder, std::string_view language) {
  std::vector<unsigned char> bytes;
  std::string reason;
  switch (ReadTeamFile(folder, kIniName, setup_ini::kMaxFileBytes, &bytes, &reason)) {
    case TeamFileRead::kMissing:
      return Branding();
    case TeamFileRead::kRefused: {
      Branding refused;
      refused.problems.push_back(Problem{kIniName, 0, reason});
      return refused;
    }
    case TeamFileRead::kRead:
      break;
  }
  const char* text = reinterpret_cast<const char*>(bytes.data());
  Branding result = FromIni(setup_ini::SetupIni::Parse(text, text + bytes.size()), language);
  result.iniRead = true;
  if (result.logoName.empty()) return result;

  // This refills `bytes`, which `text` points into, so the ini must be fully parsed by now.
  const TeamFileRead logo = ReadTeamFile(folder, result.logoName, kMaxLogoBytes, &bytes, &reason);
  const char* why = nullptr;
  if (logo == TeamFileRead::kMissing) {
    result.problems.push_back(Problem{result.logoName, 0, "no such file beside setup.ini"});
  } else if (logo == TeamFileRead::kRefused) {
    result.problems.push_back(Problem{result.logoName, 0, reason});
  } else if (!bmp::DecodeBmp(bytes.data(), bytes.data() + bytes.size(), kMaxLogoSide, &result.logo, &why)) {
    std::string text = why;
    // The size hint hangs on the word "allowed" in the decoder's message and spells out
    // kMaxLogoSide by hand; a change to either must be matched here.
    if (text.find("allowed") != std::string::npos) text += " (1024 x 1024 pixels at most)";
    result.problems.push_back(Problem{result.logoName, 0, text});
  } else {
    result.hasLogo = true;
  }
  return result;
}

}  // namespace branding
