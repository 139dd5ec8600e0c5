// Memory over many starts: N cycles of D3DXInitialize, D3DXQueryDeviceCount
// and D3DXUninitialize in one process, and what stays behind.
//
// Two figures, read at checkpoints along the cycles:
//   layer    the bytes and blocks the layer holds from its own allocator
//            (D3duSetMemoryMethods): what the layer itself keeps
//   process  the process's private bytes (Windows: GetProcessMemoryInfo)
//            or, natively, the C heap in use (mallinfo2), which also holds
//            what the platform keeps
//
// With --baseline floor each cycle makes the platform's own enumeration with
// bare calls instead (the driver, mode and Direct3D device enumeration of
// every start), with --baseline idle nothing at all: growth that the layer's
// run shares with the floor belongs to the platform, not to the layer.
//
//   memory_cycles [--cycles N] [--baseline floor|idle] [--every K]
//                 [--machine FILE] [--windows-dir DIR]   (native only)
//
// Prints one line per checkpoint and a JSON line whose growth figures are
// bytes per cycle after the first tenth of the cycles (the first builds
// load the platform's libraries and write d3dx.dat, and Wine's heaps grow
// in steps): the slope fitted to the checkpoints from there on, since the
// private bytes move up and down by a few hundred KiB between them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/d3du_alloc.h"
#include "bench/startup_figures.h"
#include "enum/d3dx.h"

#ifdef _WIN32
#include <psapi.h>
#else
#include <malloc.h>
#include <stdlib.h>

#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#endif

namespace {

// The layer's allocations, each with its size in front of it.
struct Held {
  long long bytes = 0;
  long long blocks = 0;
  long long peakBytes = 0;
} g_held;

constexpr size_t kHeader = 16;  // keeps the block's alignment

void* CountedAllocate(size_t size) {
  unsigned char* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  g_held.bytes += static_cast<long long>(size);
  ++g_held.blocks;
  if (g_held.bytes > g_held.peakBytes) g_held.peakBytes = g_held.bytes;
  return block + kHeader;
}

void CountedRelease(void* user) {
  unsigned char* block = static_cast<unsigned char*>(user) - kHeader;
  size_t size;
  std::memcpy(&size, block, sizeof(size));
  g_held.bytes -= static_cast<long long>(size);
  --g_held.blocks;
  std::free(block);
}

// Bytes per cycle: the least-squares slope through (cycle, bytes).
double Slope(const std::vector<std::pair<double, double>>& points) {
  if (points.size() < 2) return 0;
  double meanX = 0, meanY = 0;
  for (const auto& point : points) meanX += point.first, meanY += point.second;
  meanX /= static_cast<double>(points.size());
  meanY /= static_cast<double>(points.size());
  double xx = 0, xy = 0;
  for (const auto& point : points) {
    xx += (point.first - meanX) * (point.first - meanX);
    xy += (point.first - meanX) * (point.second - meanY);
  }
  return xx > 0 ? xy / xx : 0;
}

long long ProcessBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof(counters))) {
    return -1;
  }
  // Wine leaves PrivateUsage 0 and reports the same private commit as the
  // page file usage, which Windows also sets to it.
  return static_cast<long long>(counters.PrivateUsage != 0 ? counters.PrivateUsage
                                                           : counters.PagefileUsage);
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "memory_cycles: %s\nusage: memory_cycles [--cycles N] [--baseline floor|idle] [--every K]"
#ifndef _WIN32
               " [--machine FILE] [--windows-dir DIR]"
#endif
               "\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int cycles = 1000;
  int every = 100;
  std::string baseline;
#ifndef _WIN32
  std::string machine, windowsDirectory;
  bool ownDirectory = false;  // made here, so removed again at the end
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--cycles" && hasValue) {
      cycles = std::atoi(argv[++i]);
    } else if (argument == "--every" && hasValue) {
      every = std::atoi(argv[++i]);
    } else if (argument == "--baseline" && hasValue) {
      baseline = argv[++i];
      if (baseline != "floor" && baseline != "idle") return Usage("--baseline is floor or idle");
#ifndef _WIN32
    } else if (argument == "--machine" && hasValue) {
      machine = argv[++i];
    } else if (argument == "--windows-dir" && hasValue) {
      windowsDirectory = argv[++i];
#endif
    } else {
      return Usage(("unknown argument " + argument).c_str());
    }
  }
  if (cycles < 20 || every <= 0) return Usage("--cycles must be at least 20, --every positive");
  const int settle = cycles / 10;
#ifndef _WIN32
  if (!machine.empty()) {
    std::string problem;
    if (!sim::LoadMachineFile(machine, &problem)) return Usage(problem.c_str());
  }
  if (windowsDirectory.empty()) {
    char pattern[] = "/tmp/d3du-memory-cycles.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return Usage("cannot create a temporary Windows directory");
    windowsDirectory = pattern;
    ownDirectory = true;
  }
  host::SetWindowsDirectory(windowsDirectory);
#endif

  const D3duMemoryMethods counted = {CountedAllocate, CountedRelease};
  D3duSetMemoryMethods(&counted);
  const char* run = baseline.empty() ? "layer" : baseline.c_str();
  std::printf("%-8s %14s %14s %12s %9s\n", "cycle", "process bytes", "layer bytes", "layer blocks",
              "seconds");
  std::vector<std::pair<double, double>> process, layer;  // (cycle, bytes) from the settle on
  const clock_t started = std::clock();
  DWORD devices = 0;
  bool steady = true;  // every cycle found the same devices and gave all back
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    if (baseline.empty()) {
      D3DXInitialize();
      const DWORD found = D3DXQueryDeviceCount();
      D3DXUninitialize();
      if (cycle == 1) devices = found;
      steady = steady && found == devices && found != 0 && g_held.blocks == 0;
    } else if (baseline == "floor") {
      startup_bench::Census census;
      startup_bench::MeasureFloor(&census, true);
      steady = steady && census.adapters != 0;
    }
    if (cycle == 1 || cycle % every == 0 || cycle == cycles || cycle == settle) {
      const long long bytes = ProcessBytes();
      if (cycle >= settle) {
        process.emplace_back(cycle, static_cast<double>(bytes));
        layer.emplace_back(cycle, static_cast<double>(g_held.bytes));
      }
      std::printf("%-8d %14lld %14lld %12lld %9.1f\n", cycle, bytes, g_held.bytes, g_held.blocks,
                  static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
      std::fflush(stdout);
    }
  }
  std::printf(
      "{\"benchmark\":\"memory_cycles\",\"platform\":\"%s\",\"run\":\"%s\",\"cycles\":%d,\"devices\":%lu,"
      "\"steady\":%s,\"settled_after\":%d,\"process_bytes\":%.0f,\"process_growth_per_cycle\":%.1f,"
      "\"layer_bytes_left\":%lld,\"layer_blocks_left\":%lld,\"layer_growth_per_cycle\":%.1f,"
      "\"layer_peak_bytes\":%lld}\n",
      startup_bench::kPlatformName, run, cycles, static_cast<unsigned long>(devices), steady ? "true" : "false",
      settle, process.back().second, Slope(process), g_held.bytes, g_held.blocks, Slope(layer),
      g_held.peakBytes);
  D3duSetMemoryMethods(nullptr);
#ifndef _WIN32
  if (ownDirectory) {
    std::remove((windowsDirectory + "/d3dx.dat").c_str());
    std::remove(windowsDirectory.c_str());
  }
#endif
  return steady ? 0 : 1;
}
