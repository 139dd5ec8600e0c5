// setup.exe /auto: the choice an installer leaves, made without a window.
#include "app/setup_auto.h"

#include <cstdio>
#include <cstring>

#include "app/setup_state.h"
#include "base/file_replace.h"
#include "enum/best_setup_choice.h"
#include "enum/d3dx_setup.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether `argument` is the option `name`, with "/" or "-", in any case.
bool IsOption(const std::string& argument, const char* name) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
  const std::string rest = argument.substr(1);
  if (rest.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

std::string Utf8Path(const WCHAR* path) {
  static char text[4 * kSetupPathRoom];
  PathToUtf8(path, text, sizeof(text));
  return text;
}

std::string ChoiceText(const SetupChoice& choice) {
  char mode[64];
  std::snprintf(mode, sizeof(mode), "%ux%ux%u", static_cast<unsigned>(choice.width),
                static_cast<unsigned>(choice.height), static_cast<unsigned>(choice.bitsPerPixel));
  return std::string("\"") + choice.deviceName + "\", " + mode + ", " +
         (choice.soundEnabled ? std::string("sound \"") + choice.soundName + "\"" : "sound off");
}

// The one result line, when a log was asked for. A name that cannot be
// written (a folder, a full disk) leaves the status as it is: the status is
// the answer, the log its explanation.
void WriteLog(const SetupOptions& options, const std::string& line) {
  if (options.logFile.empty()) return;
  std::string text = line;
  // One line, whatever a name in it holds.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  text += kTextLineEnd;
  ReplaceFileContents(options.logFile.c_str(), text.data(), text.size(), nullptr);
}

// Whether the choice the game would read is one it can still start.
bool ExistingChoiceStarts(SetupChoice* choice, SetupFileSource* source) {
  SetupParseError error = {};
  if (FAILED(D3DXReadSetupChoice(choice, &error, source))) return false;
  static SetupResolution resolution;
  if (FAILED(D3DXResolveSetupChoice(*choice, &resolution))) return false;
  static SetupModeCheck modeCheck;
  if (FAILED(D3DXCheckSetupMode(*choice, &modeCheck))) return false;
  // The game's own account of what does not match: a device gone would
  // start another device, a mode it names stops the game.
  return D3DXDeviceMismatchText(resolution) == nullptr && D3DXModeMismatchText(resolution) == nullptr &&
         D3DXModeTableMismatchText(modeCheck) == nullptr;
}

// Hands the pick to OK's write through the tables the dialog fills.
void TakePick(const BestSetupPick& pick) {
  selectedDriver = static_cast<int>(pick.device.handle);
  deviceDescriptions[selectedDriver] = pick.device;
  selectedMode = static_cast<int>(pick.modeIndex);
  modeRecords[selectedMode] = pick.mode;
  soundEnabled = pick.soundEnabled ? 1 : 0;
  selectedSoundPosition = pick.soundEnabled ? pick.soundPosition : -1;
  selectedSoundRecord = nullptr;
  if (pick.soundEnabled) {
    soundDevices[0].guid = pick.soundGuid;
    std::memcpy(soundDevices[0].description, pick.soundDescription, sizeof(soundDevices[0].description));
    soundDeviceCount = 1;
    selectedSoundRecord = &soundDevices[0];
  }
}

AutoStatus Run(const SetupOptions& options) {
  static SetupChoice existing;
  static SetupFileSource source;
  if (!options.replace && ExistingChoiceStarts(&existing, &source)) {
    WriteLog(options, "kept " + Utf8Path(source.path) + ": " + ChoiceText(existing));
    return AutoStatus::kKept;
  }
  static BestSetupPick pick;
  UseProgramsModeTable();
  const HRESULT found = FindBestSetupChoice(&pick);
  if (FAILED(found)) {
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(found));
    WriteLog(options, std::string("no hardware device: nothing written (") + code + ")");
    return AutoStatus::kNoHardwareDevice;
  }
  // The dialog's tables hold what it fetches; a pick beyond them could not
  // be handed to OK's write.
  if (pick.modeIndex >= sizeof(modeRecords) / sizeof(modeRecords[0])) {
    WriteLog(options, "not written: the mode's index is beyond the program's table");
    return AutoStatus::kNotWritten;
  }
  TakePick(pick);
  static SetupChoice chosen;
  BestPickToChoice(pick, &chosen);
  static SetupWriteReport report;
  if (!WriteSetupFile(&report)) {
    WriteLog(options, "not written: " + Utf8Path(report.folderFile) +
                          (report.playerCopy[0] != L'\0' ? " nor " + Utf8Path(report.playerCopy) : ""));
    return AutoStatus::kNotWritten;
  }
  const WCHAR* written =
      report.outcome == SetupWriteOutcome::kPlayerCopy ? report.playerCopy : report.folderFile;
  WriteLog(options, "written " + Utf8Path(written) + ": " + ChoiceText(chosen));
  return AutoStatus::kWritten;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> arguments;
  if (commandLine == nullptr) return arguments;
  const char* c = commandLine;
  for (;;) {
    while (*c != '\0' && IsSpace(*c)) ++c;
    if (*c == '\0') return arguments;
    std::string argument;
    bool quoted = false;
    while (*c != '\0' && (quoted || !IsSpace(*c))) {
      size_t backslashes = 0;
      while (*c == '\\') {
        ++backslashes;
        ++c;
      }
      if (*c == '"') {
        // 2n backslashes and a quote: n backslashes, and the quote opens or
        // closes; 2n + 1: n backslashes and a quote of the text.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument.push_back('"');
        } else {
          quoted = !quoted;
        }
        ++c;
      } else {
        argument.append(backslashes, '\\');
        if (*c != '\0' && (quoted || !IsSpace(*c))) argument.push_back(*c++);
      }
    }
    arguments.push_back(argument);
  }
}

bool ParseSetupOptions(const std::vector<std::string>& arguments, SetupOptions* options,
                       std::string* error) {
  *options = SetupOptions{};
  bool fault = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (IsOption(argument, "auto")) {
      options->automatic = true;
    } else if (IsOption(argument, "replace")) {
      options->replace = true;
    } else if (IsOption(argument, "log")) {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        if (!fault) *error = argument + " needs a file";
        fault = true;
        continue;
      }
      options->logFile = arguments[++i];
    } else if (!fault) {
      *error = "unknown option " + argument;
      fault = true;
    }
  }
  return !fault;
}

AutoStatus RunAutoSetup(const SetupOptions& options) {
  const AutoStatus status = Run(options);
  D3DXUninitialize();
  return status;
}

AutoStatus ReportBadOptions(const SetupOptions& options, const std::string& error) {
  WriteLog(options, "bad options: " + error + " (setup.exe /auto [/replace] [/log FILE])");
  return AutoStatus::kBadOptions;
}
