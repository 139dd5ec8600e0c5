#include "platform/sim/sim_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/default_machine_text.h"
#include "platform/sim/sim_control.h"

namespace sim {
namespace {

struct PlannedCallback {
  Operation operation;
  uint64_t call;
  std::function<void()> callback;
};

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
  std::vector<PlannedCallback> callbacks;
  std::vector<Role> reporting;
  uint64_t liveObjects = 0;
  DisplayModeNow displayMode{};
  const void* displayModeOwner = nullptr;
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

// What a path names, when it is not a file a machine can be read from.
const char* NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "is a folder, not a machine file";
  return "is not a regular file (a FIFO, device or socket); a machine file must be one";
}

std::string TooLarge() {
  return "is larger than " + std::to_string(kMaxMachineFileBytes / (1024 * 1024)) + " MiB (" +
         std::to_string(kMaxMachineFileBytes) + " bytes), the most a machine file may hold";
}

// Reads a whole machine file. The path may name anything: a FIFO with no
// writer or a device would block or never end, so only a regular file is
// read, the open itself does not wait, and no more than the limit is read
// even if the file grows meanwhile.
bool ReadMachineFile(const std::string& path, std::string* text, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = path + ": " + why;
    return false;
  };
  struct stat status;
  // Refused before opening, since opening a device may itself do something.
  if (stat(path.c_str(), &status) != 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  if (const char* why = NotAFile(status.st_mode)) return fail(why);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  // The path may have been replaced since it was looked at.
  if (fstat(fd, &status) != 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  if (const char* why = NotAFile(status.st_mode)) return fail(why);
  if (static_cast<uint64_t>(status.st_size) > kMaxMachineFileBytes) return fail(TooLarge());

  text->clear();
  text->reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    if (text->size() + static_cast<size_t>(got) > kMaxMachineFileBytes) return fail(TooLarge());
    text->append(buffer, static_cast<size_t>(got));
  }
  return true;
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
  for (auto plan = state.callbacks.begin(); plan != state.callbacks.end(); ++plan) {
    if (plan->operation != operation || plan->call != call) continue;
    // Taken out first: the callback may call in again, and a plan runs once.
    const std::function<void()> callback = std::move(plan->callback);
    state.callbacks.erase(plan);
    InvokeCallback(callback);
    break;
  }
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

void TakeDisplayMode(const void* owner, DisplayModeNow mode) {
  State& state = TheState();
  state.displayMode = mode;
  state.displayModeOwner = owner;
}

void GiveBackDisplayMode(const void* owner) {
  State& state = TheState();
  if (state.displayModeOwner != owner) return;
  state.displayMode = DisplayModeNow{};
  state.displayModeOwner = nullptr;
}

// The control API.

bool LoadMachineText(const std::string& text, const std::string& sourceName, std::string* error) {
  auto machine = std::make_shared<Machine>();
  if (!ParseMachine(text, sourceName, machine.get(), error)) return false;
  Install(std::move(machine));
  return true;
}

bool LoadMachineFile(const std::string& path, std::string* error) {
  std::string text;
  if (!ReadMachineFile(path, &text, error)) return false;
  return LoadMachineText(text, path, error);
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

bool CallBackDuring(const std::string& operation, uint64_t nth, std::function<void()> callback) {
  const std::optional<Operation> known = OperationByName(operation);
  if (!known || nth == 0 || !callback) return false;
  State& state = TheState();
  const uint64_t call = state.calls[static_cast<size_t>(*known)] + nth;
  state.callbacks.push_back(PlannedCallback{*known, call, std::move(callback)});
  return true;
}

DisplayModeNow CurrentDisplayMode() { return TheState().displayMode; }

bool DesktopSize(DWORD* width, DWORD* height) {
  const std::shared_ptr<const Machine> machine = CurrentMachine();
  if (machine->desktopWidth == 0 || machine->desktopHeight == 0) return false;
  *width = machine->desktopWidth;
  *height = machine->desktopHeight;
  return true;
}

void ResetCalls() {
  State& state = TheState();
  state.calls.fill(0);
  state.planned.clear();
  state.callbacks.clear();
}

uint64_t LiveObjects() { return TheState().liveObjects; }

}  // namespace sim
