/*
 * Finds the mode table in force by passing from the program's folder to the bytes of its
 * setup.ini, then to the parsed sections and their entries. A step that fails falls back to the
 * built-in table, so callers never see an error.
 */
#include "base/team_modes.h"

#include <vector>

namespace {

ModesInForce BuiltIn() { return ModesInForce{BuiltInModeTable(), false, 0}; }

}  // namespace

ModesInForce ModesOf(const setup_ini::SetupIni& ini) {
  for (const setup_ini::Section& section : ini.Sections()) {
    // Sections for one language are passed over; the first Modes= entry in the others decides.
    if (!section.language.empty()) continue;
    for (const setup_ini::Entry& entry : section.entries) {
      if (entry.key != setup_ini::kModes) continue;
      ModesInForce found = BuiltIn();
      std::string reason;
      // The parser kept the line only once it read as a table.
      if (!ParseModeTable(entry.value, &found.table, &reason)) return BuiltIn();
      found.fromTeam = true;
      found.line = entry.line;
      return found;
    }
  }
  return BuiltIn();
}

ModesInForce LoadModesInForce(const FolderName& folder) {
  std::vector<unsigned char> bytes;
  std::string reason;
  if (ReadTeamFile(folder, setup_ini::kFileName, setup_ini::kMaxFileBytes, &bytes, &reason) != TeamFileRead::kRead) {
    return BuiltIn();
  }
  const char* text = reinterpret_cast<const char*>(bytes.data());
  return ModesOf(setup_ini::SetupIni::Parse(text, text + bytes.size()));
}

ModesInForce ProgramModesInForce() {
  FolderName folder;
  return ProgramFolder(&folder) ? LoadModesInForce(folder) : BuiltIn();
}
