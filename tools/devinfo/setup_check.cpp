/*
 * Reads the setup choice through the game's own reader, compares it with the devices there are
 * now, and renders the outcome as text or JSON. CheckSetupFile gathers the result in a
 * SetupFileCheck, whose state tells how far it got: the resolution and the mode check matter just
 * for kResolved. SetupCheckText and SetupCheckJson take that record, and the JSON form cuts its
 * error message out of the text form. CheckSetupFile works in static buffers, so two calls must
 * not run at the same time.
 */
#include "tools/devinfo/setup_check.h"

#include <cstring>

#include "base/plain_file.h"
#include "base/setup_location.h"
#include "enum/setup_offer.h"
#include "tools/devinfo/report_terms.h"

namespace devinfo {
namespace {

// setup.cfg holds three lines; more is shown of a damaged file only as far
// as it helps to see what is wrong.
constexpr size_t kShownLines = 3;
// Limits the bytes taken from the file. Printable may write a control byte as four characters, so
// a shown line can be up to 1200 long.
constexpr size_t kShownLineLength = 300;

std::vector<std::string> FirstLines(const WCHAR* path) {
  // The next call overwrites this buffer; the lines returned are copies and do not point into it.
  static char bytes[D3DX_SETUP_FILE_MAX_SIZE];
  DWORD size = 0;
  std::vector<std::string> lines;
  // A file that cannot be read gives an empty list, the same as an empty file. The reason is
  // reported through the check's result instead.
  if (ReadPlainFile(path, bytes, sizeof(bytes), &size) != PlainFileRead::kRead) {
    return lines;
  }
  std::string line;
  for (DWORD i = 0; i < size && lines.size() < kShownLines; ++i) {
    if (bytes[i] == '\n') {
      // Takes off the carriage return of a Windows line end, so Printable does not show it as
      // \x0D.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(Printable(line));
      line.clear();
    } else if (line.size() < kShownLineLength) {
      // Bytes past the limit are dropped until the next line feed, so the rest of a long line is
      // not taken for a line of its own.
      line += bytes[i];
    }
  }
  // Keeps a last line that has no line feed. After a final line feed the line is empty, so no
  // blank line is added.
  if (!line.empty() && lines.size() < kShownLines) lines.push_back(Printable(line));
  return lines;
}

std::string Name(const char* text) { return Printable(text); }

// Why the game would not start the chosen mode: the device does not offer
// it, or the team's table lacks it; null when it would.
const char* ModeMismatch(const SetupFileCheck& check) {
  // The device is asked first; the table's answer is used just when the device has no objection.
  const char* text = D3DXModeMismatchText(check.resolution);
  return text != nullptr ? text : D3DXModeTableMismatchText(check.modeCheck);
}

std::string Verdict(const char* mismatch, const std::string& matched) {
  return mismatch == nullptr ? "matches" + matched : std::string("does not match: ") + mismatch;
}

// Which file the game reads, in words; the player's own copy and the one
// beside the program with their path, as a support reader must find them.
std::string SourceText(const SetupFileCheck& check) {
  switch (check.place) {
    case D3DX_SETUP_PLACE_PLAYER:
      // With executableFolder set, the player's copy belongs to the program's folder and was used
      // because the working folder had no file; otherwise it was read ahead of the working
      // folder's.
      if (check.executableFolder) {
        return "setup.cfg, the player's own copy of the program's folder " + Printable(check.path) +
               " (none in the working folder)";
      }
      return "setup.cfg, the player's own copy " + Printable(check.path) +
             " (read before the working folder's)";
    case D3DX_SETUP_PLACE_EXECUTABLE:
      return "setup.cfg beside the program " + Printable(check.path) +
             " (none in the working folder)";
    case D3DX_SETUP_PLACE_NONE:
    case D3DX_SETUP_PLACE_FOLDER:
      break;
  }
  return "setup.cfg in the working folder";
}

}  // namespace

SetupFileCheck CheckSetupFile() {
  SetupFileCheck check;
  static SetupFileSource source;
  // This result picks the state further down. When the file was read, the steps that resolve the
  // choice replace it with their own.
  check.result = D3DXReadSetupChoice(&check.choice, &check.parseError, &source);
  check.place = source.place;
  check.path = source.pathUtf8;
  // A report names no home folder: the player's copy is shown below the
  // folder's usual name, as a player would type it.
  WCHAR appData[MAX_PATH];
  // A UTF-16 unit takes at most three bytes in UTF-8, so four per unit leave room for the ending
  // zero.
  char appDataUtf8[MAX_PATH * 4];
  if (check.place == D3DX_SETUP_PLACE_PLAYER &&
      SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) {
    PathToUtf8(appData, appDataUtf8, sizeof(appDataUtf8));
    const size_t length = std::strlen(appDataUtf8);
    // With D:\Local as the folder, length is 8 and D:\Local\a\setup.cfg becomes
    // %LOCALAPPDATA%\a\setup.cfg. An empty folder text would match every path, hence the test of
    // length.
    if (length > 0 && check.path.compare(0, length, appDataUtf8) == 0) {
      check.path = "%LOCALAPPDATA%" + check.path.substr(length);
    }
  }
  // The same answer the game's reader gives, asked again for the lines of
  // each file that is there.
  static SetupPlaces places;
  const int present = LocateSetupChoice(&places);
  // A negative index means that no file was found, so it must be tested before it is used on the
  // array.
  check.executableFolder = present >= 0 && (places.place[present] == SetupPlace::kExecutableCopy ||
                                            places.place[present] == SetupPlace::kBesideExecutable);
  // Covers the player's copy and the working folder's file. Both may exist, and then the lines of
  // both are kept, whichever of them the game reads.
  for (int i = 0; i < places.count; ++i) {
    if (GetFileAttributesW(places.path[i]) == INVALID_FILE_ATTRIBUTES) continue;
    if (places.place[i] == SetupPlace::kPlayerCopy) {
      check.hasPlayerCopy = true;
      check.playerCopyLines = FirstLines(places.path[i]);
    } else if (places.place[i] == SetupPlace::kFolderFile) {
      check.lines = FirstLines(places.path[i]);
    }
  }
  // executableFolder implies that present is a valid index. The conditional picks which list
  // receives the lines: the player's for a copy, the plain one for the file beside the program.
  if (check.executableFolder) {
    (places.place[present] == SetupPlace::kExecutableCopy ? check.playerCopyLines : check.lines) =
        FirstLines(places.path[present]);
    check.hasPlayerCopy = check.hasPlayerCopy || places.place[present] == SetupPlace::kExecutableCopy;
  }
  if (SUCCEEDED(check.result)) {
    check.result = D3DXResolveSetupChoice(check.choice, &check.resolution);
    // Runs only after the choice was resolved, so result holds the first failure of the two steps
    // and the state follows from it.
    if (SUCCEEDED(check.result)) check.result = D3DXCheckSetupMode(check.choice, &check.modeCheck);
    check.state = SUCCEEDED(check.result) ? SetupFileCheck::State::kResolved
                                          : SetupFileCheck::State::kNotResolved;
    // Resolving started the layer if nothing had; it is not left running.
    D3DXUninitialize();
  } else if (check.result == E_FAIL) {
    // In this state parseError gives the line, column and message that SetupCheckText prints.
    check.state = SetupFileCheck::State::kDamaged;
  } else if (check.result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
             check.result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    // A folder that does not exist counts as a missing file too, not as a read error.
    check.state = SetupFileCheck::State::kMissing;
  } else {
    // What is left, such as access denied, keeps its code in result for the text to show.
    check.state = SetupFileCheck::State::kUnreadable;
  }
  return check;
}

std::string SetupCheckText(const SetupFileCheck& check) {
  // The states that return early must add one line to this prefix: SetupCheckJson removes the
  // prefix and the final line feed to get its error text.
  std::string text = SourceText(check) + ": ";
  switch (check.state) {
    case SetupFileCheck::State::kMissing:
      return text + "none\n";
    case SetupFileCheck::State::kUnreadable:
      return text + "cannot be read: " + CodeText(check.result) + "\n";
    case SetupFileCheck::State::kDamaged:
      return text + "not as the setup program writes it: line " +
             std::to_string(check.parseError.line) + ", column " +
             std::to_string(check.parseError.column) + ": " + Name(check.parseError.message) + "\n";
    case SetupFileCheck::State::kNotResolved:
      return text + "nothing matches, the layer reports no device: " + CodeText(check.result) +
             "\n";
    case SetupFileCheck::State::kResolved:
      break;
  }
  const SetupChoice& choice = check.choice;
  const SetupResolution& resolution = check.resolution;
  // Removes the space after the colon, as the details start on lines of their own.
  text.pop_back();
  text += "\n";
  // What the game finds may still be what the dialog would not offer.
  const bool deviceListed =
      SetupDeviceOffer(resolution.device.handle, resolution.device.hardwareLevel) ==
      DeviceOffer::kListed;
  // The mode's index and values are looked at only when the device offers the mode.
  const bool modeListed =
      resolution.modeOffered &&
      SetupModeOffer(resolution.modeIndex, resolution.mode) == ModeOffer::kListed;
  std::string device;
  // A device found by its name may have another handle now, so the handle is given. A fallback to
  // the default device names the one that would start instead.
  if (resolution.deviceMatch == D3DX_DEVICE_MATCH_NAME) {
    device = ", now as device " + std::to_string(resolution.device.handle);
  } else if (resolution.deviceMatch == D3DX_DEVICE_MATCH_DEFAULT) {
    device = "; the game would start device " + std::to_string(resolution.device.handle) + " (" +
             Name(resolution.device.name) + ") instead";
  }
  text += "  driver [" + std::to_string(choice.deviceHandle) + "] " + Name(choice.deviceName) +
          ": " + Verdict(D3DXDeviceMismatchText(resolution), "") + device +
          (deviceListed ? "" : "; the setup dialog would not offer that device") + "\n";
  // A saved mode 5 that the device now lists as 7 reads "matches, now as mode 7". Verdict drops
  // that addition when there is a mismatch. The dialog's objection is added just for a mode the
  // device does offer.
  text +=
      "  mode [" + std::to_string(choice.modeIndex) + "] " +
      ModeText(choice.width, choice.height, choice.bitsPerPixel) + ": " +
      Verdict(ModeMismatch(check),
              resolution.modeOffered && resolution.modeIndex != static_cast<DWORD>(choice.modeIndex)
                  ? ", now as mode " + std::to_string(resolution.modeIndex)
                  : "") +
      (resolution.modeOffered && !modeListed ? "; the setup dialog would not offer that mode"
                                             : "") +
      "\n";
  const std::string sound = choice.soundEnabled ? "[" + std::to_string(choice.soundPosition) +
                                                      "] " + Name(choice.soundName)
                                                : "[-1] DISABLED";
  // The verdict follows the resolution, while the sound's name above follows the saved choice.
  const bool disabled = resolution.soundMatch == D3DX_SOUND_MATCH_DISABLED;
  text += "  sound " + sound + ": " +
          (disabled ? std::string("disabled, nothing to match")
                    : Verdict(D3DXSoundMismatchText(resolution), "")) +
          "\n";
  return text;
}

nlohmann::ordered_json SetupCheckJson(const SetupFileCheck& check) {
  using Json = nlohmann::ordered_json;
  // Indexed by the number of the state, so the words must keep the order of the enumerators, and a
  // new state needs its word at the same position.
  static const char* const kStates[] = {"missing", "unreadable", "damaged", "noDevice", "read"};
  Json json = Json::object();
  json["state"] = kStates[static_cast<int>(check.state)];
  // Only a file elsewhere than the working folder is named.
  if (check.place == D3DX_SETUP_PLACE_PLAYER || check.place == D3DX_SETUP_PLACE_EXECUTABLE) {
    json["file"] = check.path;
    json["place"] = check.place == D3DX_SETUP_PLACE_PLAYER ? "player" : "executable";
  }
  // A missing file is told by its state alone, without an "error" member.
  if (check.state == SetupFileCheck::State::kMissing) return json;
  if (check.state != SetupFileCheck::State::kResolved) {
    // The text's one line says it best; the JSON gives it whole.
    const std::string line = SetupCheckText(check);
    // Skips the source and the ": " after it: "setup.cfg in the working folder" has 31 characters,
    // so the message starts at 33. The extra 1 in the length below leaves out the line feed.
    const size_t start = SourceText(check).size() + 2;
    json["error"] = line.substr(start, line.size() - start - 1);
    return json;
  }
  const SetupResolution& resolution = check.resolution;
  // Takes the entry by value and returns it with the verdict added; a null mismatch means a match,
  // and then there is no "reason".
  const auto part = [](Json entry, const char* mismatch) {
    entry["matches"] = mismatch == nullptr;
    if (mismatch != nullptr) entry["reason"] = mismatch;
    return entry;
  };
  const SetupChoice& choice = check.choice;
  // The saved name is not passed through Printable as in the text, because the JSON writer escapes
  // control characters below 0x20 itself.
  json["driver"] = part({{"handle", choice.deviceHandle}, {"name", std::string(choice.deviceName)}},
                        D3DXDeviceMismatchText(resolution));
  // Given for a match and a mismatch alike, so that a reader sees which device the choice leads to
  // now.
  json["driver"]["resolvedHandle"] = resolution.device.handle;
  json["mode"] = part(
      {{"index", choice.modeIndex}, {"mode", {choice.width, choice.height, choice.bitsPerPixel}}},
      ModeMismatch(check));
  // Position and name are given as saved, even when the sound is disabled; there is no separate
  // member that says so.
  json["sound"] =
      part({{"position", choice.soundPosition}, {"name", std::string(choice.soundName)}},
           D3DXSoundMismatchText(resolution));
  return json;
}

}  // namespace devinfo
