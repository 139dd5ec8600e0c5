// What the capability cache saves, and what a crowded cache costs.
//
// Builds of the default simulated machine through the public functions
// (D3DXInitialize, D3DXQueryDeviceCount, D3DXUninitialize):
//   - warm: every software rasterizer record loaded from d3dx.dat;
//   - cold, no cache: no Windows directory, so everything is measured and
//     nothing stored;
//   - cold, first run: d3dx.dat deleted before each build, so everything is
//     measured and then written to a fresh file.
// ReadHelInfo on a file that other programs have filled to 1 MiB with chunks
// of their own, under the root, under VER and under SW, with this layer's
// records the oldest of each, so every walk passes all of them; against the
// same records alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cache/cache_file.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "enum/d3du_globals.h"
#include "enum/d3dx.h"
#include "hel/hel_info.h"
#include "hel/hel_records.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A Windows directory of the benchmark's own, in memory where the machine has it.
class WindowsDirectory {
 public:
  WindowsDirectory() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "cache_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    host::SetWindowsDirectory(path_.string());
  }
  ~WindowsDirectory() {
    host::SetWindowsDirectory("");
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  WindowsDirectory(const WindowsDirectory&) = delete;
  WindowsDirectory& operator=(const WindowsDirectory&) = delete;

  std::string CachePath() const { return (path_ / "d3dx.dat").string(); }

 private:
  fs::path path_;
};

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One build as a program makes it; false when the layer did not build.
bool Build() {
  const bool built = D3DXInitialize() == RESULT_OK && D3DXQueryDeviceCount() != 0;
  D3DXUninitialize();
  return built;
}

void ReportMeasuring(benchmark::State& state) {
  const double builds = static_cast<double>(state.iterations());
  state.counters["devices/build"] = static_cast<double>(sim::CallCount("CreateDevice")) / builds;
  state.counters["DirectDraw/build"] = static_cast<double>(sim::CallCount("DirectDrawCreateEx")) / builds;
}

void BM_WarmBuild(benchmark::State& state) {
  sim::UseDefaultMachine();
  WindowsDirectory windows;
  if (!Build()) state.SkipWithError("the default machine does not build");
  const Bytes stored = FileBytes(windows.CachePath());
  sim::ResetCalls();
  for (auto _ : state) {
    if (!Build()) state.SkipWithError("a warm build failed");
  }
  ReportMeasuring(state);
  if (FileBytes(windows.CachePath()) != stored) state.SkipWithError("a warm build wrote to the cache");
}
BENCHMARK(BM_WarmBuild)->Unit(benchmark::kMicrosecond);

void BM_ColdBuildWithoutCache(benchmark::State& state) {
  sim::UseDefaultMachine();
  host::SetWindowsDirectory("");
  sim::ResetCalls();
  for (auto _ : state) {
    if (!Build()) state.SkipWithError("a cold build failed");
  }
  ReportMeasuring(state);
}
BENCHMARK(BM_ColdBuildWithoutCache)->Unit(benchmark::kMicrosecond);

void BM_ColdBuildWritingTheCache(benchmark::State& state) {
  sim::UseDefaultMachine();
  WindowsDirectory windows;
  const std::string path = windows.CachePath();
  sim::ResetCalls();
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
    if (!Build()) state.SkipWithError("a cold build failed");
  }
  ReportMeasuring(state);
}
BENCHMARK(BM_ColdBuildWritingTheCache)->Unit(benchmark::kMicrosecond);

// --- ReadHelInfo on a crowded file ----------------------------------------

// Appends an empty-ish chunk of a kind this layer never reads under `parent`.
bool AppendForeign(CCacheFile* cache, DWORD parent, uint32_t tag, DWORD payloadLength) {
  const DWORD chunk = cache->AppendChunk(tag, payloadLength);
  if (chunk == 0) return false;
  uint8_t* payload = cache->GetChunkData(chunk);
  for (DWORD i = 0; i < payloadLength; ++i) payload[i] = static_cast<uint8_t>(chunk + i);
  return cache->LinkChild(parent, chunk);
}

// The default machine's records, stored first, then foreign chunks of
// `payloadLength` bytes taking turns under the root, VER and SW until the
// next would take the file past 1 MiB. Returns the foreign chunks added.
size_t WriteCrowdedCache(CCacheFile* cache, bool crowded, DWORD payloadLength) {
  // Measured without a cache, stored by hand.
  const std::string windows = host::WindowsDirectory();
  host::SetWindowsDirectory("");
  const bool built = D3DXInitialize() == RESULT_OK && D3DXQueryDeviceCount() != 0;
  host::SetWindowsDirectory(windows);
  if (!built) return 0;
  size_t added = 0;
  cache->OpenCache();
  WriteHelInfo(cache, g_pD3duGlobals->helInfo);
  D3DXUninitialize();
  const DWORD version = cache->FindVersionChunk();
  const DWORD software = cache->FindChild(version, chunk_tags::kSoftware);
  const DWORD parents[] = {CCacheFile::kRootChunk, version, software};
  const uint32_t tags[] = {coding::MakeTag("XTRA"), chunk_tags::kHardware, coding::MakeTag("3DX")};
  while (crowded && cache->GetUsedEnd() + 2 * (CCacheFile::kChunkHeaderSize + payloadLength) <= 0x100000) {
    if (!AppendForeign(cache, parents[added % 3], tags[added % 3], payloadLength)) return 0;
    ++added;
  }
  cache->CloseCache();
  return added;
}

// Each iteration loads the records into a fresh CHelInfo; with `reopen` it
// also opens and closes the cache around the read, as every build does,
// mapping the whole file anew.
void ReadSoftwareRecords(benchmark::State& state, bool crowded, bool reopen) {
  sim::UseDefaultMachine();
  WindowsDirectory windows;
  CCacheFile cache;
  const size_t foreign = WriteCrowdedCache(&cache, crowded, static_cast<DWORD>(state.range(0)));
  if (crowded && foreign == 0) state.SkipWithError("the crowded file could not be written");
  if (cache.OpenCache() != S_OK) state.SkipWithError("the cache does not open");
  const DWORD usedEnd = cache.GetUsedEnd();
  if (reopen) cache.CloseCache();
  for (auto _ : state) {
    if (reopen && cache.OpenCache() != S_OK) state.SkipWithError("the cache does not open");
    CHelInfo hel;
    hel.rgbAvailable = hel.refAvailable = hel.nullAvailable = 1;
    if (ReadHelInfo(&cache, &hel) != S_OK || hel.nullInfo == nullptr) state.SkipWithError("the records do not load");
    benchmark::DoNotOptimize(hel.rgbInfo);
    if (reopen) cache.CloseCache();
  }
  cache.CloseCache();
  state.counters["file KiB"] = usedEnd / 1024.0;
  state.counters["foreign chunks"] = static_cast<double>(foreign);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * usedEnd);
}

void BM_ReadHelInfoOneMebibyteOfForeignChunks(benchmark::State& state) { ReadSoftwareRecords(state, true, false); }
BENCHMARK(BM_ReadHelInfoOneMebibyteOfForeignChunks)->Arg(0)->Arg(16)->Arg(240)->Unit(benchmark::kMicrosecond);

void BM_OpenReadCloseOneMebibyteOfForeignChunks(benchmark::State& state) {
  ReadSoftwareRecords(state, true, true);
}
BENCHMARK(BM_OpenReadCloseOneMebibyteOfForeignChunks)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_ReadHelInfoRecordsAlone(benchmark::State& state) { ReadSoftwareRecords(state, false, false); }
BENCHMARK(BM_ReadHelInfoRecordsAlone)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_OpenReadCloseRecordsAlone(benchmark::State& state) { ReadSoftwareRecords(state, false, true); }
BENCHMARK(BM_OpenReadCloseRecordsAlone)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
