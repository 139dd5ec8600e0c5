// What a start of the enumeration layer costs, against the platform work no
// start can avoid, timed in one process with the platform's own clock:
//
//   floor      the DirectDraw driver, mode and Direct3D device enumeration
//              of every start, made with bare platform calls and kept in no
//              list: what any layer on this platform must pay. A later
//              report of an adapter already enumerated is opened and
//              identified, as the layer must, but not enumerated again.
//   layer_calls  the floor plus the one platform call the layer's start
//              makes beyond it, a second SetCooperativeLevel per adapter
//              after its modes: the layer's platform work, made bare
//   cold       D3DXInitialize, D3DXQueryDeviceCount, D3DXUninitialize with
//              no d3dx.dat: the software rasterizers are measured and stored
//   warm       the same with d3dx.dat present: nothing is measured
//   swprobe    the software rasterizer measurement that the cache saves,
//              made with bare platform calls
//   filemap    opening, mapping, unmapping and closing a 4 KiB file
//
// Every figure is the median over rounds after a warm-up round; the rounds
// interleave the figures, in a rotating order, so that a burst of load on
// the machine spreads over all of them instead of one. The warm-up round's
// figures are reported too: they are what a fresh process pays.
//
// Built for Windows it measures the real platform (under Wine here); built
// natively it measures the simulated machine, and then also counts the
// platform calls of each figure, which shows that a warm build makes
// exactly the platform calls of layer_calls.
//
//   wine_startup_bench [--rounds N] [--file-cycles N] [--fresh FIGURE]
//                      [--machine FILE] [--windows-dir DIR]   (native only)
//
// The clock and the breakdown by platform call are in startup_clock, what
// is measured in startup_figures, the statistics in startup_statistics and
// the output in startup_report; this file runs the rounds.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/startup_clock.h"
#include "bench/startup_figures.h"
#include "bench/startup_report.h"
#include "enum/d3dx.h"

#ifndef _WIN32
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#endif

namespace startup_bench {
namespace {

struct Options {
  int rounds = 15;
  int fileCycles = 200;
  // With a figure: only that one, once, as the first thing the process
  // does; what a start pays that finds nothing of the platform loaded yet.
  int fresh = -1;
  std::string machine;           // native only
  std::string windowsDirectory;  // where d3dx.dat and the 4 KiB file go
};

class Bench {
 public:
  explicit Bench(const Options& options) : options(options) {}

  int Run();

 private:
  int RunFresh(Figure figure);
  bool RunFigure(Figure figure, Sample* sample);
  bool LayerBuild(bool cold, double* seconds);
  void Fail(const std::string& why) {
    if (error.empty()) error = why;
  }

  Options options;
  std::string cachePath;
  std::string mapPath;
  Census offered;  // the warm-up floor's: which software rasterizers are offered
  Census census;
  std::string error;
};

// One build of the layer, d3dx.dat deleted before it (cold) or present
// (warm); the file is checked around it, outside the timed span.
bool Bench::LayerBuild(bool cold, double* seconds) {
  std::vector<char> before;
  if (cold) {
    DeleteFileA(cachePath.c_str());
    if (ReadWhole(cachePath, &before)) {
      Fail("d3dx.dat could not be deleted before a cold build");
      return false;
    }
  } else if (!ReadWhole(cachePath, &before)) {
    Fail("d3dx.dat is missing before a warm build");
    return false;
  }
  const double start = Now();
  D3DXInitialize();
  const DWORD devices = D3DXQueryDeviceCount();
  D3DXUninitialize();
  *seconds = Now() - start;

  std::vector<char> after;
  if (devices == 0) {
    Fail("the layer found no device");
  } else if (census.layerDevices != 0 && devices != census.layerDevices) {
    Fail("the layer's device count changed between builds");
  } else if (!ReadWhole(cachePath, &after)) {
    Fail("a build left no d3dx.dat");
  } else if (!cold && after != before) {
    Fail("a warm build changed d3dx.dat: it measured instead of loading");
  }
  census.layerDevices = devices;
  return error.empty();
}

bool Bench::RunFigure(Figure figure, Sample* sample) {
#ifndef _WIN32
  sim::ResetCalls();
#endif
  Breakdown breakdown;
  BeginBreakdown(&breakdown);
  Census run;
  const double start = Now();
  switch (figure) {
    case kFloor:
    case kLayerCalls:
      MeasureFloor(&run, figure == kLayerCalls);
      if (run.modes == 0 || run.adapters == 0) Fail("the floor enumerated no adapter or no mode");
      break;
    case kSoftware:
      if (!MeasureSoftwareRasterizers(&run, offered)) Fail("the bare software rasterizer measurement failed");
      break;
    case kFileMap:
      for (int i = 0; i < options.fileCycles && error.empty(); ++i) {
        if (!OpenAndMapOnce(mapPath)) Fail("the 4 KiB file could not be opened and mapped");
      }
      break;
    default:  // the layer's builds are timed by LayerBuild
      break;
  }
  sample->seconds = Now() - start;
  EndBreakdown();
  if (figure == kCold || figure == kWarm) LayerBuild(figure == kCold, &sample->seconds);
  if (figure == kFileMap) {
    sample->seconds /= options.fileCycles;
    for (double& seconds : breakdown.seconds) seconds /= options.fileCycles;
  }
  sample->breakdown = breakdown;
#ifndef _WIN32
  for (const char* operation : kSimOperations) sample->calls.push_back(sim::CallCount(operation));
  if (sim::LiveObjects() != 0) Fail(std::string(kFigureNames[figure]) + " left platform objects alive");
#endif
  if (figure == kFloor) {
    census.reports = run.reports;
    census.adapters = run.adapters;
    census.modes = run.modes;
    census.d3dDevices = run.d3dDevices;
    census.rgb = run.rgb;
    census.ref = run.ref;
    census.null = run.null;
  } else if (figure == kSoftware) {
    census.formats = run.formats;
    census.surfaceTests = run.surfaceTests;
    census.renderable = run.renderable;
  }
  return error.empty();
}



int Bench::Run() {
  cachePath = InWindowsDirectory(options.windowsDirectory, "d3dx.dat");
  mapPath = InWindowsDirectory(options.windowsDirectory, "d3dx_bench_4k.dat");
  if (!CreateFourKiBFile(mapPath)) {
    std::fprintf(stderr, "wine_startup_bench: cannot create %s\n", mapPath.c_str());
    return 1;
  }

  if (options.fresh >= 0) return RunFresh(static_cast<Figure>(options.fresh));

  // The warm-up round, in the order a fresh start meets these costs; the
  // floor comes first and tells which software rasterizers are offered.
  const Figure warmUpOrder[] = {kFloor, kLayerCalls, kFileMap, kSoftware, kCold, kWarm};
  Sample first[kFigureCount];
  std::vector<Sample> samples[kFigureCount];
  for (Figure figure : warmUpOrder) {
    if (!RunFigure(figure, &first[figure])) break;
    if (figure == kFloor) offered = census;
  }
  for (int round = 0; round < options.rounds && error.empty(); ++round) {
    for (int i = 0; i < kFigureCount && error.empty(); ++i) {
      const Figure figure = static_cast<Figure>((round + i) % kFigureCount);
      Sample sample;
      if (RunFigure(figure, &sample)) samples[figure].push_back(sample);
    }
  }
  DeleteFileA(mapPath.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "wine_startup_bench: %s\n", error.c_str());
    return 1;
  }
  Report(samples, first, census, options.rounds);
  return 0;
}

int Bench::RunFresh(Figure figure) {
  // Nothing has told which rasterizers are offered, and finding out would
  // warm the platform up; one that is not offered fails its CreateDevice
  // at once.
  offered.rgb = offered.ref = offered.null = true;
  if (figure == kFileMap) options.fileCycles = 1;
  Sample sample;
  RunFigure(figure, &sample);
  DeleteFileA(mapPath.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "wine_startup_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("{\"benchmark\":\"wine_startup_fresh\",\"platform\":\"%s\",\"figure\":\"%s\",\"ms\":%.4f}\n",
              kPlatformName, kFigureNames[figure], 1e3 * sample.seconds);
  return 0;
}

bool ParseCount(const char* text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 1 || parsed > 100000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "wine_startup_bench: %s\n"
               "usage: wine_startup_bench [--rounds N] [--file-cycles N] [--fresh FIGURE]"
#ifndef _WIN32
               " [--machine FILE] [--windows-dir DIR]"
#endif
               "\n",
               problem);
  return 2;
}

int Main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--rounds" && hasValue) {
      if (!ParseCount(argv[++i], &options.rounds)) return Usage("--rounds needs a count");
    } else if (argument == "--file-cycles" && hasValue) {
      if (!ParseCount(argv[++i], &options.fileCycles)) return Usage("--file-cycles needs a count");
    } else if (argument == "--fresh" && hasValue) {
      const std::string name = argv[++i];
      for (int f = 0; f < kFigureCount; ++f) {
        if (name == kFigureNames[f]) options.fresh = f;
      }
      if (options.fresh < 0) return Usage(("--fresh needs a figure's name, not " + name).c_str());
#ifndef _WIN32
    } else if (argument == "--machine" && hasValue) {
      options.machine = argv[++i];
    } else if (argument == "--windows-dir" && hasValue) {
      options.windowsDirectory = argv[++i];
#endif
    } else {
      return Usage(("unexpected argument " + argument).c_str());
    }
  }

#ifdef _WIN32
  char directory[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(directory, sizeof(directory));
  if (length == 0 || length >= sizeof(directory)) return Usage("no Windows directory");
  options.windowsDirectory = directory;
#else
  if (!options.machine.empty()) {
    std::string problem;
    if (!sim::LoadMachineFile(options.machine, &problem)) return Usage(problem.c_str());
  }
  if (options.windowsDirectory.empty()) {
    char pattern[] = "/tmp/wine_startup_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return Usage("cannot create a temporary Windows directory");
    options.windowsDirectory = pattern;
  }
  host::SetWindowsDirectory(options.windowsDirectory);
#endif
  return Bench(options).Run();
}

}  // namespace
}  // namespace startup_bench

int main(int argc, char** argv) { return startup_bench::Main(argc, argv); }
