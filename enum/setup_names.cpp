#include "enum/setup_names.h"

namespace {

constexpr size_t kMaxNameLength = D3DX_SETUP_TEXT_SIZE - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// True when `reported`, written into setup.cfg now, would read back as
// `chosen`: the setup program keeps the first 255 bytes of a name and
// writes each CR and LF in it as a space, so that the file keeps three
// lines. Spaces and tabs at the end of either are not compared: an editor
// may have added or dropped them, and a name that really ends in one still
// matches itself.
bool SetupNamesMatch(const char* reported, const char (&chosen)[D3DX_SETUP_TEXT_SIZE]) {
  size_t reportedLength = 0;
  while (reportedLength < kMaxNameLength && reported[reportedLength] != '\0') ++reportedLength;
  const auto written = [reported](size_t i) {
    return reported[i] == '\r' || reported[i] == '\n' ? ' ' : reported[i];
  };
  while (reportedLength > 0 && IsBlank(written(reportedLength - 1))) --reportedLength;
  // The caller's record may hold a name that fills its array with no
  // terminator (as strncpy leaves one): nothing past the array is read.
  size_t chosenLength = 0;
  while (chosenLength < D3DX_SETUP_TEXT_SIZE && chosen[chosenLength] != '\0') ++chosenLength;
  while (chosenLength > 0 && IsBlank(chosen[chosenLength - 1])) --chosenLength;
  if (reportedLength != chosenLength) return false;
  for (size_t i = 0; i < reportedLength; ++i) {
    if (chosen[i] != written(i)) return false;
  }
  return true;
}

