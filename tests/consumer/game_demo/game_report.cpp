/*
 * Turns a finished GameReport into one line of JSON. The report's flags decide which parts hold
 * real data: a part whose step was not reached is written as null, so its key is still there for a
 * reader. The exception is "error", which appears only when the game stopped for a reason.
 */
#include "game_report.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// These words are part of the output that readers of the JSON match on. The switch has no default
// case; a value outside the listed ones falls through to "?".
const char* DeviceMatchText(SetupDeviceMatch match) {
  switch (match) {
    case D3DX_DEVICE_MATCH_NAME_AND_HANDLE:
      return "name+handle";
    case D3DX_DEVICE_MATCH_NAME:
      return "name";
    case D3DX_DEVICE_MATCH_DEFAULT:
      return "default";
  }
  return "?";
}

const char* SoundMatchText(SetupSoundMatch match) {
  switch (match) {
    case D3DX_SOUND_MATCH_DESCRIPTION:
      return "description";
    case D3DX_SOUND_MATCH_DISABLED:
      return "disabled";
    case D3DX_SOUND_MATCH_GONE:
      return "gone";
  }
  return "?";
}

json ChoiceJson(const SetupChoice& choice) {
  json sound = {{"enabled", choice.soundEnabled != 0}, {"position", choice.soundPosition}};
  // Null when the player chose no sound, while the position is still written. Both branches are
  // wrapped in json because the conditional operator needs one common type.
  sound["name"] = choice.soundEnabled ? json(choice.soundName) : json(nullptr);
  return {
      {"device", {{"handle", choice.deviceHandle}, {"name", choice.deviceName}}},
      {"mode",
       {{"index", choice.modeIndex},
        {"width", choice.width},
        {"height", choice.height},
        {"bpp", choice.bitsPerPixel}}},
      {"sound", sound},
  };
}

}  // namespace

std::string GameReportJson(const GameReport& report) {
  json out;
  // Asked of the layer at run time. The game's main calls this after D3DXUninitialize, so the
  // layer has already been ended here.
  const DWORD layer = D3DXGetVersion();
  out["layerVersion"] = std::to_string(D3DX_VERSION_MAJOR_OF(layer)) + "." +
                        std::to_string(D3DX_VERSION_MINOR_OF(layer)) + "." +
                        std::to_string(D3DX_VERSION_PATCH_OF(layer));
  out["setupCfg"] = report.setupRead ? ChoiceJson(report.choice) : json(nullptr);
  out["setupFile"] = report.setupFile.empty() ? json(nullptr) : json(report.setupFile);
  out["bestChoice"] = report.bestChoice;
  const SetupResolution& resolution = report.resolution;
  // Until resolved is set, resolution is just zero-initialised, and its zeros would read like a
  // real handle and mode.
  if (report.resolved) {
    out["device"] = {{"handle", resolution.device.handle},
                     {"name", resolution.device.name},
                     {"matched", DeviceMatchText(resolution.deviceMatch)}};
    out["mode"] = {{"width", resolution.mode.width},
                   {"height", resolution.mode.height},
                   {"bpp", resolution.mode.bitsPerPixel},
                   {"offered", resolution.modeOffered != 0}};
    json sound = {{"matched", SoundMatchText(resolution.soundMatch)},
                  {"opened", report.soundOpened},
                  {"played", report.soundPlayed}};
    // A description belongs to a sound device that was found; for "disabled" and "gone" the name
    // is null.
    sound["name"] = resolution.soundMatch == D3DX_SOUND_MATCH_DESCRIPTION
                        ? json(resolution.soundDescription)
                        : json(nullptr);
    out["sound"] = sound;
  } else {
    out["device"] = nullptr;
    out["mode"] = nullptr;
    out["sound"] = nullptr;
  }
  out["displayModeSet"] = report.displayModeSet;
  out["deviceCreated"] = report.deviceCreated;
  out["framesPresented"] = report.framesPresented;
  // Times start at -1 for a step not reached, which becomes null; 0 stays a number.
  auto milliseconds = [](double value) { return value < 0 ? json(nullptr) : json(value); };
  out["resolvedMs"] = milliseconds(report.resolvedMilliseconds);
  out["displayStartedMs"] = milliseconds(report.displayStartedMilliseconds);
  out["firstFrameMs"] = milliseconds(report.firstFrameMilliseconds);
  out["centerPixel"] = report.centerPixel.empty() ? json(nullptr) : json(report.centerPixel);
  out["notes"] = report.notes;
  if (!report.error.empty()) out["error"] = report.error;
  // An indent of -1 keeps everything on one line, and false leaves UTF-8 text unescaped. The
  // replace handler puts U+FFFD where bytes are not valid UTF-8; the default handler would throw
  // instead.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}
