// The simulated machine as the objects play it: what a machine file says,
// checked and resolved (format names to pixel formats, device type names to
// GUIDs, failure names to operations), so nothing is looked up while the
// system runs.
#ifndef PLATFORM_SIM_MACHINE_H_
#define PLATFORM_SIM_MACHINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sim {

// Every platform operation that is counted and can be made to fail. The
// names (OperationName) are those of machine files and of sim_control.h.
enum class Operation : uint8_t {
  kDirectDrawEnumerateExA,
  kDirectDrawCreateEx,
  kSetCooperativeLevel,
  kGetDeviceIdentifier,
  kEnumDisplayModes,
  kQueryInterface,
  kEnumDevices,
  kGetCaps,
  kCreateSurface,
  kGetSurfaceDesc,
  kCreatePalette,
  kSetPalette,
  kCreateDevice,
  kEnumZBufferFormats,
  kGetDeviceCaps,
  kEnumTextureFormats,
  kDirectSoundEnumerateA,
};
constexpr size_t kOperationCount = static_cast<size_t>(Operation::kDirectSoundEnumerateA) + 1;

const char* OperationName(Operation operation);
std::optional<Operation> OperationByName(const std::string& name);

// Results that operations return instead of working, by operation.
using FailureTable = std::array<std::optional<HRESULT>, kOperationCount>;

// The operations a driver's `failures` may name, and those of `software`.
bool DriverMayFail(Operation operation);
bool SoftwareMayFail(Operation operation);

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;
  std::vector<uint32_t> rates;  // empty: reported once with rate 0
};

struct D3dDeviceEntry {
  GUID type{};
  std::string description;
  std::string name;
};

struct Driver {
  std::optional<GUID> guid;
  std::string description;
  std::string name;
  uint32_t monitor = 0;
  GUID deviceIdentifier{};
  std::vector<DisplayMode> modes;
  std::vector<D3dDeviceEntry> d3dDevices;
  FailureTable failures;
};

// DDCAPS and D3DDEVICEDESC7 as 32-bit words; a word given by byte offset o
// sits at index o / 4.
constexpr size_t kHelCapsWords = sizeof(DDCAPS) / 4;
constexpr size_t kDeviceCapsWords = sizeof(D3DDEVICEDESC7) / 4;
static_assert(sizeof(DDCAPS) % 4 == 0 && sizeof(D3DDEVICEDESC7) % 4 == 0,
              "capability blocks are described in whole words");

struct Rasterizer {
  HRESULT createDevice = S_OK;
  std::array<uint32_t, kDeviceCapsWords> caps{};
  std::vector<DDPIXELFORMAT> zFormats;
  std::vector<DDPIXELFORMAT> textureFormats;
  std::vector<DDPIXELFORMAT> renderTargets;
};

// The three software rasterizers, in the order machine files name them.
enum class RasterizerKind : uint8_t { kRgb, kRef, kNull };
constexpr size_t kRasterizerCount = 3;

struct Software {
  std::array<uint32_t, kHelCapsWords> helCaps{};
  FailureTable failures;
  std::array<Rasterizer, kRasterizerCount> rasterizers;
};

struct SoundDevice {
  std::optional<GUID> guid;
  std::string description;
  std::string module;
};

struct Machine {
  HRESULT directDrawEnumerateResult = S_OK;
  std::vector<Driver> drivers;
  // The desktop's size on the one display (directDraw.desktop); 0 x 0 when
  // the file gives none.
  DWORD desktopWidth = 0;
  DWORD desktopHeight = 0;
  Software software;
  HRESULT directSoundEnumerateResult = S_OK;
  std::vector<SoundDevice> soundDevices;
};

// The software rasterizer a device type GUID stands for, if any.
std::optional<RasterizerKind> RasterizerFor(REFGUID deviceType);
const GUID& RasterizerGuid(RasterizerKind kind);

// How much a machine may list. The enumeration layer keeps each driver's
// modes and (mode, rate) reports in ordered lists, built by insertion at a
// cost that grows with the square of their lengths, so these bounds keep
// every machine that loads quick to enumerate. Real drivers offer a few
// hundred modes at most.
constexpr size_t kMaxDrivers = 256;
constexpr size_t kMaxModesPerDriver = 4096;
// (mode, rate) reports of one driver: a mode without rates is one.
constexpr size_t kMaxModeReportsPerDriver = 8192;

// Reads a machine file's text. On failure returns false and sets *error to
// "SOURCE: POINTER: FAULT"; *machine is then untouched.
bool ParseMachine(const std::string& text, const std::string& sourceName, Machine* machine,
                  std::string* error);

}  // namespace sim

#endif  // PLATFORM_SIM_MACHINE_H_
