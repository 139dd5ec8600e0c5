/*
 * Builds a device report as an ordered JSON value and lays out JSON values as text. ReportJson
 * makes the plain object; ExplainedReportJson starts from that object, adds what ExplainReport
 * answers and extends the device entries in place, matching them by position. JsonText hands a
 * finished value to the recursive Write, which keeps on one line what fits there and breaks up the
 * rest. The ordered JSON type keeps members as they were inserted, so the order of the assignments
 * here is the order of the output.
 */
#include "tools/devinfo/report_json.h"

#include <algorithm>
#include <vector>

#include "tools/devinfo/report_terms.h"
#include "tools/devinfo/setup_explanation.h"

namespace devinfo {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kWidth = 100;

// A failure code is a negative HRESULT; the cast keeps its 32 bits, so it prints as eight hex
// digits without a sign.
Json ResultJson(HRESULT result) { return HexCode(static_cast<uint32_t>(result)); }

Json LevelJson(DWORD level) {
  // RequestName also knows D3DX_DEFAULT, which is a request and not a level, so the return below
  // shows that one as a number too.
  const std::string name = RequestName(level);
  // The layer gives every device one of the five levels; anything else is
  // shown as the number it is, not hidden behind a wrong name.
  return name.empty() || level == D3DX_DEFAULT ? Json(HexCode(level)) : Json(name);
}

Json ModesJson(const std::vector<VideoMode>& modes, bool withRefresh) {
  Json list = Json::array();
  for (const VideoMode& mode : modes) {
    // Braces around plain numbers make a JSON array: [640, 480, 16], and with the refresh rate
    // [640, 480, 16, 60].
    Json entry = {mode.width, mode.height, mode.bitsPerPixel};
    if (withRefresh) entry.push_back(mode.refreshRate);
    list.push_back(std::move(entry));
  }
  return list;
}

Json DeviceJson(const DeviceEntry& device) {
  const DeviceDescription& d = device.description;
  Json json = Json::object();
  json["handle"] = d.handle;
  json["hardwareLevel"] = LevelJson(d.hardwareLevel);
  // The name ends at its first zero byte, or at the end of the array when it has none, so nothing
  // past the field is read.
  json["name"] = std::string(d.name, std::find(d.name, d.name + sizeof(d.name), '\0'));
  json["driverGuid"] = GuidText(d.driverGuid);
  json["deviceTypeGuid"] = GuidText(d.deviceTypeGuid);
  json["deviceIdentifier"] = GuidText(d.deviceIdentifier);
  json["monitor"] = MonitorNumber(d.monitor);
  json["isPrimaryDisplay"] = d.isPrimaryDisplay;
  json["modes"] = ModesJson(device.modes, false);
  json["modesWithRefresh"] = ModesJson(device.modesWithRefresh, true);
  return json;
}

std::string Compact(const Json& value) {
  // An indent of -1 gives one line. The replace handler matters for names that are not UTF-8: the
  // default handler would throw on them.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsScalar(const Json& value) { return !value.is_object() && !value.is_array(); }

// Scalars and arrays of them (a mode, a list of modes) may stand on one line.
bool IsInline(const Json& value) {
  if (IsScalar(value)) return true;
  // An object at any depth makes the whole array not inline. An empty array counts as inline,
  // since all_of is true for no items.
  return value.is_array() && std::all_of(value.begin(), value.end(), IsInline);
}

// Call this only for a value IsInline accepts; an object has no items that could be read by
// number.
std::string InlineText(const Json& value) {
  if (IsScalar(value)) return Compact(value);
  std::string text = "[";
  for (size_t i = 0; i < value.size(); ++i) {
    if (i > 0) text += ", ";
    text += InlineText(value[i]);
  }
  return text + "]";
}

// Writes `value` whose first line continues one that already holds
// `column` characters, at nesting `indent`.
void Write(const Json& value, size_t indent, size_t column, std::string* out) {
  const std::string closing(indent, ' ');
  if (IsInline(value)) {
    std::string text = InlineText(value);
    // Text from column 20 stays on the line with 80 characters and is broken up with 81. A scalar
    // or an empty array cannot be broken, so it is written even past the width.
    if (column + text.size() <= kWidth || IsScalar(value) || value.empty()) {
      *out += text;
      return;
    }
  }
  // An empty array was already written above as inline, so an empty value that gets here is an
  // object.
  if (value.empty()) {
    *out += value.is_object() ? "{}" : "[]";
    return;
  }
  const std::string inner(indent + 2, ' ');
  if (value.is_object()) {
    *out += "{\n";
    bool first = true;
    for (auto member = value.begin(); member != value.end(); ++member) {
      if (!first) *out += ",\n";
      first = false;
      // Going through Compact quotes and escapes the member's name. The key's length moves the
      // column at which the value starts: "count" at the top level takes 2 spaces and 9
      // characters, so its value starts at column 11.
      const std::string key = Compact(Json(member.key())) + ": ";
      *out += inner + key;
      Write(member.value(), indent + 2, inner.size() + key.size(), out);
    }
    *out += "\n" + closing + "}";
    return;
  }
  // Items that each fit the inline form, such as modes, are packed several to a line; an array
  // with an object in it, such as the devices, gets a separate Write per item.
  const bool itemsInline = std::all_of(value.begin(), value.end(), IsInline);
  *out += "[\n";
  if (itemsInline) {
    std::vector<std::string> items;
    // PackLines puts the indent before each line itself, so inner is not added here.
    for (const Json& item : value) items.push_back(InlineText(item));
    *out += PackLines(items, ", ", indent + 2, kWidth);
  } else {
    for (size_t i = 0; i < value.size(); ++i) {
      if (i > 0) *out += ",\n";
      *out += inner;
      Write(value[i], indent + 2, inner.size(), out);
    }
  }
  *out += "\n" + closing + "]";
}

// `offered`, and `reason` only when not offered.
void AddOffer(const Offer& offer, Json* json) {
  (*json)["offered"] = offer.offered;
  if (!offer.offered) (*json)["reason"] = offer.reason;
}

}  // namespace

Json ExplainedReportJson(const DeviceReport& report) {
  const Explanation explanation = ExplainReport(report);
  Json json = ReportJson(report);
  json["summary"] = explanation.summary;
  json["modeTable"] = {{"source", explanation.modeTableSource}, {"modes", explanation.modeTable}};
  Json drivers = Json::array();
  for (const DriverExplanation& driver : explanation.drivers) {
    // driver.report is an index into this same report's records, so the explanation must come from
    // the report passed in.
    const DriverReportRecord& record = report.build.reports[driver.report];
    Json entry = Json::object();
    entry["report"] = driver.report;
    entry["guid"] = record.hasGuid ? Json(GuidText(record.guid)) : Json(nullptr);
    entry["description"] = record.description;
    entry["monitor"] = MonitorNumber(record.monitor);
    AddOffer(driver.offer, &entry);
    drivers.push_back(std::move(entry));
  }
  json["drivers"] = std::move(drivers);
  if (!explanation.driversComplete) json["driversComplete"] = false;
  // Taken only after the last member is added to json: ordered_json keeps its members in a vector,
  // and a further insertion could move them and leave this reference dangling.
  Json& devices = json["devices"];
  for (size_t i = 0; i < explanation.devices.size(); ++i) {
    const DeviceExplanation& device = explanation.devices[i];
    // Entry i must be the device that explanation.devices[i] describes. An index past the end
    // would not fail here but extend the array with nulls.
    AddOffer(device.offer, &devices[i]);
    Json modes = Json::array();
    for (const ModeExplanation& mode : device.modes) {
      Json entry = Json::object();
      entry["index"] = mode.index;
      entry["mode"] = {mode.mode.width, mode.mode.height, mode.mode.bitsPerPixel};
      AddOffer(mode.offer, &entry);
      modes.push_back(std::move(entry));
    }
    devices[i]["modeOffers"] = std::move(modes);
    if (!device.whyNoMode.empty()) devices[i]["whyNoMode"] = device.whyNoMode;
  }
  return json;
}

Json ReportJson(const DeviceReport& report) {
  Json json = Json::object();
  json["count"] = report.count;
  if (FAILED(report.error)) json["error"] = ResultJson(report.error);
  json["devices"] = Json::array();
  for (const DeviceEntry& device : report.devices) json["devices"].push_back(DeviceJson(device));
  Json requests = Json::object();
  for (const RequestOutcome& outcome : report.requests) {
    // A reader can tell the outcomes apart by type: a number is the handle of the device found, a
    // string is a failure code.
    requests[RequestName(outcome.request)] =
        SUCCEEDED(outcome.result) ? Json(outcome.handle) : ResultJson(outcome.result);
  }
  json["requests"] = std::move(requests);
  return json;
}

std::string JsonText(const Json& value) {
  std::string text;
  Write(value, 0, 0, &text);
  return text + "\n";
}

}  // namespace devinfo
