#include "app/branding.h"

#include <string>
#include <vector>

#include "app/dialog_language.h"

namespace branding {

Branding FromIni(const setup_ini::SetupIni& ini, std::string_view language) {
  Branding result;
  for (const setup_ini::Refusal& refusal : ini.Refusals()) {
    result.problems.push_back(Problem{kIniName, refusal.line, refusal.reason});
  }
  result.language = ini.Language();
  result.modes = ModesOf(ini);
  if (!result.language.empty()) language = result.language;
  const std::vector<std::string> sections = SetupSectionOrder(language);
  if (const std::string* title = ini.Find(setup_ini::kTitle, sections)) {
    result.hasTitle = true;
    result.title = *title;
  }
  for (int i = 0; i < setup_ini::kCreditLines; ++i) {
    if (const std::string* credit = ini.Find(setup_ini::kCreditKeys[i], sections)) {
      result.hasCredit[i] = true;
      result.credits[i] = *credit;
    }
  }
  if (const std::string* logo = ini.Find(setup_ini::kLogo, sections)) result.logoName = *logo;
  return result;
}

namespace {

// Reads and decodes picture `name` beside setup.ini into *logo; false with
// the reason.
bool ReadLogo(const FolderName& folder, const std::string& name, bmp::Image* logo, std::string* reason) {
  std::vector<unsigned char> bytes;
  const TeamFileRead read = ReadTeamFile(folder, name, kMaxLogoBytes, &bytes, reason);
  if (read == TeamFileRead::kMissing) {
    *reason = "no such file beside setup.ini";
    return false;
  }
  if (read == TeamFileRead::kRefused) return false;
  const char* why = nullptr;
  if (!bmp::DecodeBmp(bytes.data(), bytes.data() + bytes.size(), kMaxLogoSide, logo, &why)) {
    *reason = why;
    if (reason->find("allowed") != std::string::npos) *reason += " (1024 x 1024 pixels at most)";
    return false;
  }
  return true;
}

}  // namespace

Branding Load(const FolderName& folder, std::string_view language, Sections check) {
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
  const setup_ini::SetupIni ini = setup_ini::SetupIni::Parse(text, text + bytes.size());
  Branding result = FromIni(ini, language);
  result.iniRead = true;
  if (!result.logoName.empty()) {
    if (ReadLogo(folder, result.logoName, &result.logo, &reason)) {
      result.hasLogo = true;
    } else {
      result.problems.push_back(Problem{result.logoName, 0, reason});
    }
  }
  if (check == Sections::kShown) return result;
  for (const setup_ini::Section& section : ini.Sections()) {
    for (const setup_ini::Entry& entry : section.entries) {
      if (entry.key != setup_ini::kLogo || entry.value == result.logoName) continue;
      bmp::Image unused;
      if (!ReadLogo(folder, entry.value, &unused, &reason)) {
        result.problems.push_back(Problem{kIniName, entry.line, "Logo " + entry.value + ": " + reason});
      }
    }
  }
  return result;
}

std::string AsControlText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    shown.push_back(c);
    if (c == '&') shown.push_back('&');
  }
  return shown;
}

}  // namespace branding
