/*
 * Keeps the host's folder names and the planned POSIX failures in process-wide variables without a
 * lock. FailPosixCall writes a plan, and TakePosixFault counts each call and answers from it.
 */
#include "host_settings.h"

#include <array>
#include <cstddef>

#include "posix_faults.h"

namespace host {
namespace {

std::string g_windowsDirectory;
std::string g_localAppDataDirectory;
std::string g_readOnlyDirectory;

struct FaultPlan {
  uint64_t calls = 0;
  uint64_t failAt = 0;  // 0: no plan
  int errnoValue = 0;
  bool persistent = false;
};

// Indexed by PosixCall's value, so kCount must stay the enum's last member.
std::array<FaultPlan, static_cast<size_t>(PosixCall::kCount)> g_plans;

}  // namespace

void SetWindowsDirectory(const std::string& dir) { g_windowsDirectory = dir; }

const std::string& WindowsDirectory() { return g_windowsDirectory; }

void SetLocalAppDataDirectory(const std::string& dir) { g_localAppDataDirectory = dir; }

const std::string& LocalAppDataDirectory() { return g_localAppDataDirectory; }

void SetReadOnlyDirectory(const std::string& dir) { g_readOnlyDirectory = dir; }

const std::string& ReadOnlyDirectory() { return g_readOnlyDirectory; }

void FailPosixCall(PosixCall call, uint64_t nth, int errnoValue, bool persistent) {
  FaultPlan& plan = g_plans[static_cast<size_t>(call)];
  // Stored as an absolute count: after 5 calls, nth = 2 gives failAt 7. A plan set later thus
  // ignores earlier calls.
  plan.failAt = plan.calls + nth;
  plan.errnoValue = errnoValue;
  plan.persistent = persistent;
}

void ClearPosixFaults() { g_plans = {}; }

uint64_t PosixCallCount(PosixCall call) { return g_plans[static_cast<size_t>(call)].calls; }

int TakePosixFault(PosixCall call) {
  FaultPlan& plan = g_plans[static_cast<size_t>(call)];
  // Counted before the test, so nth = 1 meets the very next call, and counted even without a plan.
  ++plan.calls;
  if (plan.failAt == 0) return 0;
  if (plan.calls == plan.failAt || (plan.persistent && plan.calls > plan.failAt)) {
    return plan.errnoValue;
  }
  return 0;
}

}  // namespace host
