// Loading simulated machines with long lists: the time per listed entry
// should stay flat as the lists grow (the reader is linear), from a few
// hundred entries to a hundred thousand.
//   BM_LoadSoundDevices/N  N sound devices in one list
//   BM_LoadModes/N         N display modes with two refresh rates each,
//                          spread over as few drivers as the limits allow
//   BM_LoadFile            a machine file close to the size limit, from disk
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/sim_control.h"

namespace {

std::string SoundMachine(int devices) {
  std::string text = R"({"directDraw": {"drivers": [{}]}, "directSound": {"devices": [)";
  for (int i = 0; i < devices; ++i) {
    text += (i == 0 ? "" : ",");
    text += R"({"description": "Sound card )" + std::to_string(i) + R"(", "module": "card.drv"})";
  }
  return text + "]}}";
}

std::string ModeMachine(int modes) {
  const int perDriver = static_cast<int>(sim::kMaxModeReportsPerDriver / 2);
  std::string text = R"({"directDraw": {"drivers": [)";
  for (int driver = 0; driver * perDriver < modes; ++driver) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08X-0000-0000-0000-000000000000}", driver);
    text += (driver == 0 ? "{" : R"(, {"guid": ")" + std::string(guid) + R"(", )");
    text += R"("description": "Adapter", "modes": [)";
    for (int i = driver * perDriver; i < modes && i < (driver + 1) * perDriver; ++i) {
      text += (i == driver * perDriver ? "" : ",");
      text += R"({"width": )" + std::to_string(1 + i % 16384) + R"(, "height": )" +
              std::to_string(1 + i / 16384) + R"(, "bpp": 16, "rates": [60, 75]})";
    }
    text += "]}";
  }
  return text + "]}}";
}

void Load(benchmark::State& state, const std::string& text, int entries) {
  std::string error;
  for (auto _ : state) {
    if (!sim::LoadMachineText(text, "bench", &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["perEntry"] = benchmark::Counter(
      static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
  sim::UseDefaultMachine();
}

void BM_LoadSoundDevices(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  Load(state, SoundMachine(devices), devices);
}
BENCHMARK(BM_LoadSoundDevices)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

void BM_LoadModes(benchmark::State& state) {
  const int modes = static_cast<int>(state.range(0));
  Load(state, ModeMachine(modes), modes);
}
BENCHMARK(BM_LoadModes)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
  // As many modes as keep the file just under the limit.
  std::string text = ModeMachine(60000);
  if (text.size() > sim::kMaxMachineFileBytes) {
    state.SkipWithError("the machine outgrew the file size limit");
    return;
  }
  char path[] = "/tmp/machine_load_benchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  std::ofstream(path, std::ios::binary) << text;
  std::string error;
  for (auto _ : state) {
    if (!sim::LoadMachineFile(path, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  std::remove(path);
  sim::UseDefaultMachine();
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

}  // namespace
