// The layer's own account of its latest build: what it decided about each
// report of DirectDrawEnumerateExA and how the build ended. The layer only
// writes it; devinfo reads it to say why a driver is missing from the setup
// dialog, so that no rule of the layer has to be guessed from outside.
//
// Recording never changes what the layer does: it takes none of the layer's
// memory, lets no exception out, and a record it cannot store is dropped
// (and `complete` cleared). Everything runs on the layer's thread.
#ifndef ENUM_ENUM_DIAGNOSTICS_H_
#define ENUM_ENUM_DIAGNOSTICS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

class CDDrawDeviceNode;

enum class DriverReportFate {
  kDevice,        // became a DirectDraw device of its own
  kMerged,        // merged into the device of an earlier report, same adapter
  kNotCreated,    // its DirectDraw object could not be created: left out
  kNoIdentifier,  // its adapter identifier could not be read: left out
  kFailed,        // a step failed, and with it the whole device list
  kUnfinished,    // the enumeration ended before the report was decided
};

struct DriverReportRecord {
  bool hasGuid = false;
  GUID guid = {};
  std::string description;
  HMONITOR monitor = nullptr;
  DriverReportFate fate = DriverReportFate::kUnfinished;
  // For a report left out or failed: the platform call that decided it
  // ("DirectDrawCreateEx", ...; "memory" for a shortage) and its result.
  const char* call = nullptr;
  HRESULT result = 0;
  // kMerged: the index of the report whose device took this one.
  size_t mergedInto = 0;
  // kDevice: the device made, to be compared, never followed.
  const CDDrawDeviceNode* device = nullptr;
};

struct EnumDiagnostics {
  bool attempted = false;  // a build was started since the process began
  std::vector<DriverReportRecord> reports;  // in the order reported
  bool complete = true;                     // no record was dropped
  bool enumerated = false;                  // DirectDrawEnumerateExA returned
  HRESULT enumerateResult = 0;
  // RESULT_OK once built; the failure that ended the build otherwise.
  HRESULT buildResult = 0;
};

// The account of the latest build attempt; `attempted` false before any.
const EnumDiagnostics& LatestEnumDiagnostics();

// The index in LatestEnumDiagnostics().reports of the report that made the
// DirectDraw device of `handle`; -1 when the layer is not built or the
// handle names no device.
long ReportOfDevice(DWORD handle);

// The layer's recording side.
namespace enum_diagnostics {

void BeginBuild() noexcept;
void EndBuild(HRESULT result) noexcept;
void NoteEnumerateResult(HRESULT result) noexcept;
// A new report; its index, for the calls below.
size_t NoteReport(const GUID* guid, const char* description, HMONITOR monitor) noexcept;
void NoteDevice(size_t report, const CDDrawDeviceNode* device) noexcept;
void NoteMerge(size_t report, const CDDrawDeviceNode* into) noexcept;
void NoteOutcome(size_t report, DriverReportFate fate, const char* call, HRESULT result) noexcept;

}  // namespace enum_diagnostics

#endif  // ENUM_ENUM_DIAGNOSTICS_H_
