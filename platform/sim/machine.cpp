/*
 * Ties the Operation and RasterizerKind enums to the names and GUIDs that stand for them outside
 * the program, and decides which operations may be given a failure. The functions keep no state;
 * the two name lookups share one constant table. The loader finds an operation by name, then asks
 * the driver or software predicate whether that name is allowed where it stands.
 */
#include "platform/sim/machine.h"

namespace sim {
namespace {

// Indexed by the Operation value, so the order must match the enum: "GetCaps" sits at 7 because
// kGetCaps is 7. A missing string would leave a null pointer at the end for OperationByName to
// compare with.
const char* const kOperationNames[kOperationCount] = {
    "DirectDrawEnumerateExA", "DirectDrawCreateEx", "SetCooperativeLevel", "GetDeviceIdentifier",
    "EnumDisplayModes",       "QueryInterface",     "EnumDevices",         "GetCaps",
    "CreateSurface",          "GetSurfaceDesc",     "CreatePalette",       "SetPalette",
    "CreateDevice",           "EnumZBufferFormats", "GetDeviceCaps",       "EnumTextureFormats",
    "DirectSoundEnumerateA",
};

}  // namespace

const char* OperationName(Operation operation) {
  return kOperationNames[static_cast<size_t>(operation)];
}

// The match is exact and case-sensitive: "getcaps" gives nullopt, which the loader reports as an
// unknown operation.
std::optional<Operation> OperationByName(const std::string& name) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (name == kOperationNames[i]) return static_cast<Operation>(i);
  }
  return std::nullopt;
}

bool DriverMayFail(Operation operation) {
  switch (operation) {
    case Operation::kDirectDrawCreateEx:
    case Operation::kSetCooperativeLevel:
    case Operation::kGetDeviceIdentifier:
    case Operation::kEnumDisplayModes:
    case Operation::kQueryInterface:
    case Operation::kEnumDevices:
      return true;
    // An operation added to the enum is refused in machine files until it is listed above.
    default:
      return false;
  }
}

// Overlaps with DriverMayFail: creation, cooperative level and QueryInterface may fail on either
// side.
bool SoftwareMayFail(Operation operation) {
  switch (operation) {
    case Operation::kDirectDrawCreateEx:
    case Operation::kSetCooperativeLevel:
    case Operation::kQueryInterface:
    case Operation::kCreateSurface:
    case Operation::kGetSurfaceDesc:
    case Operation::kGetCaps:
    case Operation::kCreatePalette:
    case Operation::kSetPalette:
      return true;
    default:
      return false;
  }
}

std::optional<RasterizerKind> RasterizerFor(REFGUID deviceType) {
  if (IsEqualGUID(deviceType, IID_IDirect3DRGBDevice)) return RasterizerKind::kRgb;
  if (IsEqualGUID(deviceType, IID_IDirect3DRefDevice)) return RasterizerKind::kRef;
  if (IsEqualGUID(deviceType, IID_IDirect3DNullDevice)) return RasterizerKind::kNull;
  // Hardware device types, HAL and T&L HAL, end here too.
  return std::nullopt;
}

const GUID& RasterizerGuid(RasterizerKind kind) {
  switch (kind) {
    case RasterizerKind::kRgb:
      return IID_IDirect3DRGBDevice;
    case RasterizerKind::kRef:
      return IID_IDirect3DRefDevice;
    case RasterizerKind::kNull:
      // Leaves the switch for the final return, so every path yields a GUID.
      break;
  }
  return IID_IDirect3DNullDevice;
}

}  // namespace sim
