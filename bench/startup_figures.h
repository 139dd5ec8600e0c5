// What the start-up benchmark measures: the figures, the bare platform work
// behind the floor and the software rasterizer measurement, and the file
// cycle. The layer's own builds are timed by the benchmark's runner.
#ifndef BENCH_STARTUP_FIGURES_H_
#define BENCH_STARTUP_FIGURES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/startup_clock.h"
#include "platform/platform.h"

namespace startup_bench {

#ifdef _WIN32
constexpr const char* kPlatformName = "windows";
#else
constexpr const char* kPlatformName = "simulated machine";
#endif

enum Figure { kFloor, kLayerCalls, kCold, kWarm, kSoftware, kFileMap, kFigureCount };
extern const char* const kFigureNames[kFigureCount];   // in options and JSON
extern const char* const kFigureTitles[kFigureCount];  // in the table

// One figure's time in one round.
struct Sample {
  double seconds;
  Breakdown breakdown;
#ifndef _WIN32
  std::vector<uint64_t> calls;  // platform calls of the simulated machine, by kSimOperations
#endif
};

// The seconds of each sample, in round order.
std::vector<double> Seconds(const std::vector<Sample>& samples);

#ifndef _WIN32
// The simulated machine's operations whose calls a sample counts.
constexpr size_t kSimOperationCount = 16;
extern const char* const kSimOperations[kSimOperationCount];
#endif

// What one run found; the same every run, or the machine changed under us.
struct Census {
  unsigned reports = 0;   // DirectDraw driver reports
  unsigned adapters = 0;  // of them, adapters not reported before
  unsigned modes = 0;     // (mode, refresh rate) reports
  unsigned d3dDevices = 0;
  unsigned formats = 0;       // depth and texture formats of the rasterizers
  unsigned surfaceTests = 0;  // formats tried as render targets
  unsigned renderable = 0;
  bool rgb = false, ref = false, null = false;
  DWORD layerDevices = 0;
};

// The floor: the driver, mode and Direct3D device enumeration of every
// start, with bare calls that keep nothing. With `asTheLayerDoes`, also the
// layer's second SetCooperativeLevel on each new adapter after its modes.
void MeasureFloor(Census* census, bool asTheLayerDoes);

// The software rasterizer measurement that the cache saves, with bare calls,
// for the rasterizers `offered` says the platform has. Returns false when a
// call that the layer could not do without failed.
bool MeasureSoftwareRasterizers(Census* census, const Census& offered);

// `name` inside `directory`, with the platform's separator.
std::string InWindowsDirectory(const std::string& directory, const char* name);

// The whole file at `path`; false when it cannot be opened.
bool ReadWhole(const std::string& path, std::vector<char>* bytes);

// Makes the 4 KiB file that OpenAndMapOnce maps.
bool CreateFourKiBFile(const std::string& path);

// One open, map, unmap and close of a 4 KiB file, the way the cache opens
// d3dx.dat: exclusively, read-write, all of it.
bool OpenAndMapOnce(const std::string& path);

}  // namespace startup_bench

#endif  // BENCH_STARTUP_FIGURES_H_
