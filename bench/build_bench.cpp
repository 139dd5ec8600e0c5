// A whole build of the enumeration layer (D3DXInitialize, D3DXQueryDeviceCount,
// D3DXUninitialize) on a large simulated machine: 8 display adapters, each
// with 400 modes at 6 refresh rates and the HAL and T&L HAL devices, and all
// three software rasterizers. Besides the time it reports how often the mode
// and refresh rate lists compared two nodes per build: each reported mode is
// put in its place by a walk from the list's head, so the walks grow with the
// square of the modes, and the order the driver reports them in decides how
// far each walk goes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "enum/d3dx.h"
#include "enum/video_mode_list.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"

namespace {

constexpr int kAdapters = 8;
constexpr int kResolutions = 100;
constexpr int kDepths[] = {8, 16, 24, 32};  // 100 x 4 = 400 modes
constexpr int kRates[] = {60, 70, 72, 75, 85, 100};
// Every adapter offers the three rasterizers' node and its two hardware ones.
constexpr DWORD kDevices = kAdapters * 5;

// How the modes come in from the driver.
enum class ReportOrder {
  kByDepth,     // all 8-bit modes smallest first, then 16-bit, ...: what drivers do
  kAscending,   // in the list's own order: every mode walks the whole list
  kDescending,  // in reverse: every mode stops at the head
};

struct Mode {
  int width;
  int height;
  int bpp;
};

std::vector<Mode> Modes(ReportOrder order) {
  std::vector<Mode> modes;
  for (const int bpp : kDepths) {
    for (int i = 0; i < kResolutions; ++i) modes.push_back({320 + 16 * i, (320 + 16 * i) * 3 / 4, bpp});
  }
  const auto key = [](const Mode& m) { return std::tie(m.width, m.height, m.bpp); };
  if (order == ReportOrder::kAscending) {
    std::sort(modes.begin(), modes.end(), [&](const Mode& a, const Mode& b) { return key(a) < key(b); });
  } else if (order == ReportOrder::kDescending) {
    std::sort(modes.begin(), modes.end(), [&](const Mode& a, const Mode& b) { return key(b) < key(a); });
  }
  return modes;
}

std::string Guid(uint32_t first, uint32_t last) {
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-0000-0000-0000-%012X}", first, last);
  return text;
}

std::string LargeMachine(ReportOrder order) {
  using Json = nlohmann::json;
  std::vector<int> rates(std::begin(kRates), std::end(kRates));
  if (order == ReportOrder::kDescending) std::reverse(rates.begin(), rates.end());
  Json modes = Json::array();
  for (const Mode& mode : Modes(order)) {
    modes.push_back({{"width", mode.width}, {"height", mode.height}, {"bpp", mode.bpp}, {"rates", rates}});
  }
  Json drivers = Json::array();
  for (uint32_t adapter = 0; adapter < kAdapters; ++adapter) {
    // The first is the primary display, reported without a GUID; the others
    // have monitors of their own and distinct identifiers, so none merges.
    drivers.push_back({{"guid", adapter == 0 ? Json(nullptr) : Json(Guid(0xAAAAAAAAu, adapter))},
                       {"description", "Adapter " + std::to_string(adapter)},
                       {"monitor", adapter},
                       {"deviceIdentifier", Guid(0x11111111u * (adapter + 1), adapter)},
                       {"modes", modes},
                       {"d3dDevices",
                        {{{"type", "RGB"}, {"description", "RGB Emulation"}},
                         {{"type", "REF"}, {"description", "Reference Rasterizer"}},
                         {{"type", "NULL"}, {"description", "Null Device"}},
                         {{"type", "HAL"}, {"description", "HAL"}},
                         {{"type", "TNLHAL"}, {"description", "T&L HAL"}}}}});
  }
  const Json rasterizer = {{"zFormats", {"FORMAT_Z16", "FORMAT_Z24S8"}},
                           {"textureFormats", {"FORMAT_R5G6B5", "FORMAT_A8R8G8B8", "FORMAT_P8"}},
                           {"renderTargets", {"FORMAT_R5G6B5", "FORMAT_X8R8G8B8"}}};
  const Json machine = {
      {"directDraw", {{"drivers", drivers}}},
      {"software",
       {{"helCaps", {{"4", "0x84C00640"}}},
        {"rasterizers", {{"RGB", rasterizer}, {"REF", rasterizer}, {"NULL", rasterizer}}}}}};
  return machine.dump();
}

void BM_FullBuild(benchmark::State& state) {
  const ReportOrder order = static_cast<ReportOrder>(state.range(0));
  std::string error;
  if (!sim::LoadMachineText(LargeMachine(order), "large machine", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // No Windows directory: the cache stays closed, so every build measures
  // the software rasterizers as the first build on a machine does.
  host::SetWindowsDirectory("");

  D3DXInitialize();
  const DWORD devices = D3DXQueryDeviceCount();
  VideoMode last = {};
  D3DXGetVideoMode(0, VIDEOMODE_WITH_REFRESH, D3DXQueryVideoModeCount(0, VIDEOMODE_WITH_REFRESH) - 1,
                   &last);
  D3DXUninitialize();
  if (devices != kDevices || last.width != 320 + 16 * (kResolutions - 1) || last.bitsPerPixel != 32) {
    state.SkipWithError("the large machine did not build as planned");
    return;
  }

  // The insertion walks' steps, counted through the lists' seam.
  static uint64_t modeCompares = 0;
  static uint64_t rateCompares = 0;
  d3du_list_testing::InsertWalk<CVideoModeNode>::observer = [] { ++modeCompares; };
  d3du_list_testing::InsertWalk<CRefreshRateNode>::observer = [] { ++rateCompares; };
  const uint64_t modeComparesBefore = modeCompares;
  const uint64_t rateComparesBefore = rateCompares;
  for (auto _ : state) {
    D3DXInitialize();
    benchmark::DoNotOptimize(D3DXQueryDeviceCount());
    D3DXUninitialize();
  }
  state.counters["modeCompares"] = benchmark::Counter(
      static_cast<double>(modeCompares - modeComparesBefore),
      benchmark::Counter::kAvgIterations);
  state.counters["rateCompares"] = benchmark::Counter(
      static_cast<double>(rateCompares - rateComparesBefore),
      benchmark::Counter::kAvgIterations);
  d3du_list_testing::InsertWalk<CVideoModeNode>::observer = nullptr;
  d3du_list_testing::InsertWalk<CRefreshRateNode>::observer = nullptr;
  sim::UseDefaultMachine();
}
BENCHMARK(BM_FullBuild)
    ->ArgName("order")
    ->Arg(static_cast<int>(ReportOrder::kByDepth))
    ->Arg(static_cast<int>(ReportOrder::kAscending))
    ->Arg(static_cast<int>(ReportOrder::kDescending))
    ->Unit(benchmark::kMillisecond);

}  // namespace
