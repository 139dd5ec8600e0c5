// devinfo: starts the enumeration layer through its public functions and
// reports what it finds, as text or (--json) as one JSON object.
#include <cstdio>
#include <string>

#include "tools/devinfo/devinfo_host.h"
#include "tools/devinfo/devinfo_options.h"
#include "tools/devinfo/device_report.h"
#include "tools/devinfo/report_json.h"
#include "tools/devinfo/report_text.h"

namespace {

constexpr int kExitReported = 0;
constexpr int kExitOutputFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  const devinfo::Options options = devinfo::ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(devinfo::Usage().c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitReported : kExitOutputFailed;
  }
  std::string error;
  const devinfo::HostSetUp setUp = devinfo::SetUpHost(options.hostArguments, &error);
  if (setUp != devinfo::HostSetUp::kReady) {
    // The options are worth a look only when they were what was wrong.
    const bool badOptions = setUp == devinfo::HostSetUp::kBadOptions;
    std::fprintf(stderr, "devinfo: %s\n%s", error.c_str(),
                 badOptions ? "(devinfo --help lists the options)\n" : "");
    return kExitUsage;
  }

  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  const std::string text =
      options.json ? devinfo::JsonText(devinfo::ReportJson(report)) : devinfo::ReportText(report);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "devinfo: the report could not be written\n");
    return kExitOutputFailed;
  }
  return kExitReported;
}
