// What the simulated objects share: the machine in place, which machine
// entry each object plays, the call counts and planned failures, the
// DirectDraw enumeration in progress, and the guard that keeps our own
// exceptions out of the caller's code.
#ifndef PLATFORM_SIM_SIM_STATE_H_
#define PLATFORM_SIM_SIM_STATE_H_

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "platform/sim/machine.h"
#include "platform/sim/sim_control.h"

namespace sim {

// The machine in place now. Objects keep the machine they were made on, so
// loading another one never pulls the ground from under a live object.
std::shared_ptr<const Machine> CurrentMachine();

// The machine entry an object plays (see docs/simulated-machine.md): a
// driver, and for the object made without a GUID outside an enumeration,
// the software side as well.
struct Role {
  std::shared_ptr<const Machine> machine;
  const Driver* driver = nullptr;  // never null once resolved
  bool software = false;

  // The result the machine file makes `operation` return for this object.
  std::optional<HRESULT> Failure(Operation operation) const;
};

// Counts one call of `operation`; returns the result a FailCall planned for
// this call, if any.
std::optional<HRESULT> CountCall(Operation operation);
// The start of every operation of an object playing `role`: counts the call
// and returns the failure planned for it or named by the machine, if any.
std::optional<HRESULT> Enter(Operation operation, const Role& role);

// The driver whose DirectDrawEnumerateExA report is being handed to a
// callback right now (the innermost one when enumerations nest), if any.
const Role* DriverBeingReported();

// Marks `role` as the driver being reported for as long as it lives; a
// callback that throws still unmarks it.
class ReportingDriver {
 public:
  explicit ReportingDriver(Role role);
  ~ReportingDriver();
  ReportingDriver(const ReportingDriver&) = delete;
  ReportingDriver& operator=(const ReportingDriver&) = delete;
};

void ObjectCreated();
void ObjectDestroyed();

// The display's mode, set by `owner` (a DirectDraw object); giving it back
// restores the desktop's mode only when `owner` set the mode now in place.
void TakeDisplayMode(const void* owner, DisplayModeNow mode);
void GiveBackDisplayMode(const void* owner);

// An exception thrown by a caller's callback, carried through our code
// unchanged to the caller that started the enumeration.
struct CallbackException {
  std::exception_ptr inner;
};

template <class Callback, class... Args>
auto InvokeCallback(Callback callback, Args&&... args) {
  try {
    return callback(std::forward<Args>(args)...);
  } catch (...) {
    throw CallbackException{std::current_exception()};
  }
}

// Runs the body of a platform entry point. Exceptions of our own (memory)
// become results; exceptions of the caller's callbacks go back to it.
template <class Body>
HRESULT Guarded(Body&& body) {
  try {
    return body();
  } catch (const CallbackException& e) {
    std::rethrow_exception(e.inner);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace sim

#endif  // PLATFORM_SIM_SIM_STATE_H_
