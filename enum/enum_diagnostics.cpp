/*
 * Keeps one record for each driver report of the latest build in a single process-wide object. A
 * report is filed first and gets an index; later calls use that index to settle its fate, and
 * readers get the account through a const reference. BeginBuild has to precede the reports of a
 * build, since it empties the list and makes earlier indices meaningless.
 */
#include "enum/enum_diagnostics.h"

#include <new>

#include "enum/d3du_device_list.h"
#include "enum/d3du_globals.h"

namespace {

// Made on first use and never destroyed, so that no order of destruction at
// exit can leave a late build writing into a destroyed object.
EnumDiagnostics& Latest() {
  static EnumDiagnostics* latest = new EnumDiagnostics;
  return *latest;
}

// The largest size_t fails RecordOf's range check, so later notes about a dropped report do
// nothing.
constexpr size_t kNoReport = static_cast<size_t>(-1);

// The pointer holds only until the next NoteReport or BeginBuild, which may move or erase the
// records.
DriverReportRecord* RecordOf(size_t report) {
  EnumDiagnostics& latest = Latest();
  return report < latest.reports.size() ? &latest.reports[report] : nullptr;
}

}  // namespace

const EnumDiagnostics& LatestEnumDiagnostics() { return Latest(); }

long ReportOfDevice(DWORD handle) {
  if (g_pD3duGlobals == nullptr || g_pD3duGlobals->built == 0) return -1;
  const CD3duDeviceNode* node = g_pD3duGlobals->GetDeviceNode(handle);
  if (node == nullptr || node->deviceDescription.handle != handle) return -1;
  const std::vector<DriverReportRecord>& reports = Latest().reports;
  for (size_t i = 0; i < reports.size(); ++i) {
    // A merged report has no device pointer, so this finds the report that created the node.
    if (reports[i].fate == DriverReportFate::kDevice && reports[i].device == node->ddrawDevice) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

namespace enum_diagnostics {

void BeginBuild() noexcept {
  EnumDiagnostics& latest = Latest();
  latest.reports.clear();
  latest.attempted = true;
  latest.complete = true;
  latest.enumerated = false;
  latest.enumerateResult = 0;
  latest.buildResult = 0;
}

void EndBuild(HRESULT result) noexcept {
  EnumDiagnostics& latest = Latest();
  latest.buildResult = result;
  // The devices are gone with a failed build; no pointer to them stays.
  if (FAILED(result)) {
    for (DriverReportRecord& record : latest.reports) record.device = nullptr;
  }
}

void NoteEnumerateResult(HRESULT result) noexcept {
  Latest().enumerated = true;
  Latest().enumerateResult = result;
}

size_t NoteReport(const GUID* guid, const char* description, HMONITOR monitor) noexcept {
  EnumDiagnostics& latest = Latest();
  try {
    DriverReportRecord record;
    record.hasGuid = guid != nullptr;
    if (guid != nullptr) record.guid = *guid;
    if (description != nullptr) record.description = description;
    record.monitor = monitor;
    // If this throws, the list stays as it was and indices already handed out remain right.
    latest.reports.push_back(std::move(record));
    return latest.reports.size() - 1;
  } catch (const std::bad_alloc&) {
    latest.complete = false;
    return kNoReport;
  }
}

void NoteDevice(size_t report, const CDDrawDeviceNode* device) noexcept {
  if (DriverReportRecord* record = RecordOf(report)) {
    record->fate = DriverReportFate::kDevice;
    record->device = device;
  }
}

void NoteMerge(size_t report, const CDDrawDeviceNode* into) noexcept {
  DriverReportRecord* record = RecordOf(report);
  if (record == nullptr) return;
  record->fate = DriverReportFate::kMerged;
  const std::vector<DriverReportRecord>& reports = Latest().reports;
  // With report 0 making the device and report 2 merging into it, record 2 gets 0. The search
  // stops before `report`, so a record naming its own index means the creator was not found.
  for (size_t i = 0; i < report; ++i) {
    if (reports[i].fate == DriverReportFate::kDevice && reports[i].device == into) {
      record->mergedInto = i;
      return;
    }
  }
  // The device's own report was dropped; the merge is still recorded.
  record->mergedInto = report;
}

void NoteOutcome(size_t report, DriverReportFate fate, const char* call, HRESULT result) noexcept {
  if (DriverReportRecord* record = RecordOf(report)) {
    record->fate = fate;
    // Only the pointer is kept, so `call` must outlive the record, as a string constant does.
    record->call = call;
    record->result = result;
  }
}

}  // namespace enum_diagnostics
