// DirectDrawEnumerateExA, DirectDrawCreateEx and DirectSoundEnumerateA of
// the simulated machine.
#include <string>
#include <vector>

#include "platform/sim/sim_objects.h"

namespace sim {
namespace {

constexpr DWORD kKnownEnumerateFlags =
    DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES;

bool SameGuid(const std::optional<GUID>& a, const GUID* b) {
  if (!a || b == nullptr) return !a && b == nullptr;
  return IsEqualGUID(*a, *b);
}

// Which machine entry a new DirectDraw object plays (docs/simulated-machine.md):
// the driver being reported when the caller asks for it from inside its
// report; otherwise the driver with the GUID asked for, or, without a GUID,
// the primary display driver together with the software side.
std::optional<Role> ResolveRole(const GUID* driverGuid) {
  if (const Role* reported = DriverBeingReported()) {
    if (SameGuid(reported->driver->guid, driverGuid)) return *reported;
  }
  Role role;
  role.machine = CurrentMachine();
  role.software = driverGuid == nullptr;
  for (const Driver& driver : role.machine->drivers) {
    if (SameGuid(driver.guid, driverGuid)) {
      role.driver = &driver;
      return role;
    }
  }
  return std::nullopt;
}

}  // namespace
}  // namespace sim

using sim::Guarded;
using sim::InvokeCallback;
using sim::Operation;

HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = sim::CountCall(Operation::kDirectDrawEnumerateExA)) return *failure;
    if (callback == nullptr || (flags & ~sim::kKnownEnumerateFlags) != 0)
      return DDERR_INVALIDPARAMS;
    // The whole enumeration runs on the machine it started on, even if a
    // callback puts another machine in place.
    const std::shared_ptr<const sim::Machine> machine = sim::CurrentMachine();
    for (const sim::Driver& driver : machine->drivers) {
      GUID guid = driver.guid.value_or(GUID{});
      std::vector<char> description = sim::Writable(driver.description);
      std::vector<char> name = sim::Writable(driver.name);
      const HMONITOR monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(driver.monitor));
      sim::ReportingDriver reporting(sim::Role{machine, &driver, false});
      if (!InvokeCallback(callback, driver.guid ? &guid : nullptr, description.data(), name.data(),
                          context, monitor)) {
        break;
      }
    }
    return machine->directDrawEnumerateResult;
  });
}

HRESULT WINAPI DirectDrawCreateEx(GUID* driverGuid, LPVOID* directDraw, REFIID iid,
                                  IUnknown* outer) {
  return Guarded([&]() -> HRESULT {
    if (directDraw != nullptr) *directDraw = nullptr;
    if (auto failure = sim::CountCall(Operation::kDirectDrawCreateEx)) return *failure;
    if (directDraw == nullptr || outer != nullptr || !IsEqualIID(iid, IID_IDirectDraw7)) {
      return DDERR_INVALIDPARAMS;
    }
    std::optional<sim::Role> role = sim::ResolveRole(driverGuid);
    if (!role) return DDERR_NODIRECTDRAWHW;
    if (auto failure = role->Failure(Operation::kDirectDrawCreateEx)) return *failure;
    *directDraw = static_cast<IDirectDraw7*>(new sim::DirectDraw(std::move(*role)));
    return DD_OK;
  });
}

HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
  return Guarded([&]() -> HRESULT {
    if (auto failure = sim::CountCall(Operation::kDirectSoundEnumerateA)) return *failure;
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    const std::shared_ptr<const sim::Machine> machine = sim::CurrentMachine();
    for (const sim::SoundDevice& device : machine->soundDevices) {
      GUID guid = device.guid.value_or(GUID{});
      if (!InvokeCallback(callback, device.guid ? &guid : nullptr, device.description.c_str(),
                          device.module.c_str(), context)) {
        break;
      }
    }
    return machine->directSoundEnumerateResult;
  });
}
