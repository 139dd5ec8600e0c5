// The version information Windows shows for a program (its file's
// properties, Task Manager, the firewall's prompts): one RT_VERSION
// resource, VS_VERSIONINFO with its fixed part, one string table in US
// English and Unicode, and its translation.
#ifndef TOOLS_BRAND_SETUP_VERSION_BLOCK_H_
#define TOOLS_BRAND_SETUP_VERSION_BLOCK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brand_setup {

struct VersionTexts {
  std::string product;      // ProductName, UTF-8 as every text here
  std::string company;      // CompanyName
  std::string version;      // FileVersion and ProductVersion, as given
  std::string copyright;    // LegalCopyright; left out when empty
  std::string description;  // FileDescription
  std::string fileName;     // OriginalFilename; InternalName is it without .exe
  uint16_t numbers[4] = {};  // the version's parts, for the fixed part
};

// "1.2.3" or "1.2.3.4", each part a number of at most 65535 without a sign;
// false for anything else.
bool ParseVersionNumbers(std::string_view text, uint16_t numbers[4]);

// The RT_VERSION resource of a program (VFT_APP) with `texts`, which must
// be valid UTF-8.
std::vector<uint8_t> VersionResource(const VersionTexts& texts);

}  // namespace brand_setup

#endif  // TOOLS_BRAND_SETUP_VERSION_BLOCK_H_
