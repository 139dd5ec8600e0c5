#include "platform/sim/sim_state.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/default_machine_text.h"
#include "platform/sim/sim_control.h"

namespace sim {
namespace {

struct PlannedFailure {
  Operation operation;
  uint64_t call;  // the call number, as CallCount counts, that fails first
  HRESULT result;
  bool persistent;
};

// The platform runs on one thread (callbacks nest inside the calls that
// start them), so the state needs no lock.
struct State {
  std::shared_ptr<const Machine> machine;
  std::array<uint64_t, kOperationCount> calls{};
  std::vector<PlannedFailure> planned;
  std::vector<Role> reporting;
  uint64_t liveObjects = 0;
};

State& TheState() {
  static State state;
  return state;
}

std::shared_ptr<const Machine> ParsedDefaultMachine() {
  static const std::shared_ptr<const Machine> parsed = [] {
    auto machine = std::make_shared<Machine>();
    std::string error;
    if (!ParseMachine(DefaultMachineText(), "default_machine.json", machine.get(), &error)) {
      // Only a broken build gets here; its own test names the fault too.
      std::fprintf(stderr, "the built-in machine does not load: %s\n", error.c_str());
      std::abort();
    }
    return machine;
  }();
  return parsed;
}

void Install(std::shared_ptr<const Machine> machine) {
  TheState().machine = std::move(machine);
  ResetCalls();
}

}  // namespace

std::shared_ptr<const Machine> CurrentMachine() {
  State& state = TheState();
  if (!state.machine) state.machine = ParsedDefaultMachine();
  return state.machine;
}

std::optional<HRESULT> Role::Failure(Operation operation) const {
  const FailureTable& table =
      software && SoftwareMayFail(operation) ? machine->software.failures : driver->failures;
  return table[static_cast<size_t>(operation)];
}

std::optional<HRESULT> CountCall(Operation operation) {
  State& state = TheState();
  const uint64_t call = ++state.calls[static_cast<size_t>(operation)];
  for (const PlannedFailure& plan : state.planned) {
    if (plan.operation != operation) continue;
    if (call == plan.call || (plan.persistent && call > plan.call)) return plan.result;
  }
  return std::nullopt;
}

std::optional<HRESULT> Enter(Operation operation, const Role& role) {
  const std::optional<HRESULT> planned = CountCall(operation);
  return planned ? planned : role.Failure(operation);
}

const Role* DriverBeingReported() {
  const std::vector<Role>& reporting = TheState().reporting;
  return reporting.empty() ? nullptr : &reporting.back();
}

ReportingDriver::ReportingDriver(Role role) { TheState().reporting.push_back(std::move(role)); }

ReportingDriver::~ReportingDriver() { TheState().reporting.pop_back(); }

void ObjectCreated() { ++TheState().liveObjects; }

void ObjectDestroyed() { --TheState().liveObjects; }

// The control API.

bool LoadMachineText(const std::string& text, const std::string& sourceName, std::string* error) {
  auto machine = std::make_shared<Machine>();
  if (!ParseMachine(text, sourceName, machine.get(), error)) return false;
  Install(std::move(machine));
  return true;
}

bool LoadMachineFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    if (error != nullptr) *error = path + ": cannot be read";
    return false;
  }
  return LoadMachineText(text.str(), path, error);
}

void UseDefaultMachine() { Install(ParsedDefaultMachine()); }

const std::string& DefaultMachineText() {
  static const std::string text(kDefaultMachineJson, kDefaultMachineJsonSize);
  return text;
}

uint64_t CallCount(const std::string& operation) {
  const std::optional<Operation> known = OperationByName(operation);
  return known ? TheState().calls[static_cast<size_t>(*known)] : 0;
}

bool FailCall(const std::string& operation, uint64_t nth, HRESULT result, bool persistent) {
  const std::optional<Operation> known = OperationByName(operation);
  if (!known || nth == 0 || SUCCEEDED(result)) return false;
  State& state = TheState();
  const uint64_t call = state.calls[static_cast<size_t>(*known)] + nth;
  state.planned.push_back(PlannedFailure{*known, call, result, persistent});
  return true;
}

void ResetCalls() {
  State& state = TheState();
  state.calls.fill(0);
  state.planned.clear();
}

uint64_t LiveObjects() { return TheState().liveObjects; }

}  // namespace sim
