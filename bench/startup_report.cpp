/*
 * Reduces each figure's samples to quantiles and ratios and prints them twice, as text for a
 * reader and as one JSON object. The ratios and verdicts are worked out once, before anything is
 * printed, so that both forms agree. Times stay in seconds until they are printed, where 1e3 turns
 * them into milliseconds. The warm-up round's times have a column and a JSON field of their own
 * and enter no quantile or ratio.
 */
#include "bench/startup_report.h"

#include <cstdio>
#include <string>

#include "bench/startup_statistics.h"

namespace startup_bench {

std::string WineVersion() {
#ifdef _WIN32
  // Wine's ntdll exports wine_get_version and that of Windows does not, so the lookup tells them
  // apart. ntdll is loaded in every Windows process, so a handle without a reference is enough and
  // nothing has to be freed.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  using WineGetVersion = const char*(CDECL*)();
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // pointer types.
  auto getVersion = ntdll != nullptr ? reinterpret_cast<WineGetVersion>(
                                           reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                                     : nullptr;
  if (getVersion != nullptr) return getVersion();
#endif
  return "";
}

// Natively every figure but the file cycle needs at least one sample, because the table of call
// counts reads front(). `rounds` is only printed; the arithmetic goes by the lengths of the
// vectors.
void Report(const std::vector<Sample> (&samples)[kFigureCount], const Sample (&first)[kFigureCount],
            const Census& census, int rounds) {
  const std::vector<double> none;
  // The subtrahend comes as seconds, not as a figure, so that `none` can stand for subtracting
  // nothing.
  const auto ratio = [&](Figure numerator, const std::vector<double>& subtrahend, Figure denominator) {
    return RatioOf(Seconds(samples[numerator]), subtrahend, Seconds(samples[denominator]));
  };
  const Ratios warmOverFloor = ratio(kWarm, none, kFloor);
  // Cold less warm is what the cache saves. With medians of 12 ms cold, 2 ms warm and 10 ms for
  // the probe, the ratio of medians is (12 - 2) / 10 = 1.0.
  const Ratios savedOverProbe = ratio(kCold, Seconds(samples[kWarm]), kSoftware);
  // The warm build's excess over the floor, in two parts: the second
  // SetCooperativeLevel that the layer makes, and the layer's own work.
  const Ratios layerCallsOverFloor = ratio(kLayerCalls, none, kFloor);
  // For medians and minimums the two parts multiply back to warm / floor: 10, 10.2 and 10.4 ms
  // give 1.02 * 1.0196 = 1.04. The paired medians need not do so.
  const Ratios warmOverLayerCalls = ratio(kWarm, none, kLayerCalls);
  // The verdicts go by the ratio of the medians alone; the paired ratio and its interval are
  // printed but decide nothing. Both limits are inclusive.
  const bool warmMet = warmOverFloor.ofMedians <= 1.05;
  const bool savedMet = savedOverProbe.ofMedians >= 0.90;
  const std::string wine = WineVersion();
#ifdef _WIN32
// The verdict must be a string literal, since it is joined to its neighbours at compile time.
#define D3DU_TARGET_VERDICT(verdict) verdict
#else
  // The targets are about the real platform; here the platform calls cost
  // next to nothing and the layer's own work is all there is to see.
#define D3DU_TARGET_VERDICT(verdict) verdict " (targets concern the real platform)"
#endif
  const char* const kWarmMet = "target at most 1.05: " D3DU_TARGET_VERDICT("met");
  const char* const kWarmMissed = "target at most 1.05: " D3DU_TARGET_VERDICT("MISSED");
  const char* const kSavedMet = "target at least 0.90: " D3DU_TARGET_VERDICT("met");
  const char* const kSavedMissed = "target at least 0.90: " D3DU_TARGET_VERDICT("MISSED");
#undef D3DU_TARGET_VERDICT

  std::printf("wine_startup_bench on the %s%s%s; %d rounds after one warm-up round\n", kPlatformName,
              wine.empty() ? "" : " under Wine ", wine.c_str(), rounds);
  std::printf(
      "found: %u driver reports, %u adapters, %u (mode, rate) reports, %u Direct3D devices; "
      "layer devices %u; software rasterizers%s%s%s: %u formats, %u surface tests (%u renderable)\n\n",
      census.reports, census.adapters, census.modes, census.d3dDevices,
      static_cast<unsigned>(census.layerDevices), census.rgb ? " RGB" : "", census.ref ? " REF" : "",
      census.null ? " NULL" : "", census.formats, census.surfaceTests, census.renderable);
  std::printf("%-48s %10s %10s %10s %10s %10s %10s\n", "figure (ms)", "median", "min", "p25", "p75", "max",
              "first");
  for (int f = 0; f < kFigureCount; ++f) {
    // Quantile sorts a copy of its own, so one vector serves all five calls.
    const std::vector<double> values = Seconds(samples[f]);
    std::printf("%-48s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", kFigureTitles[f],
                1e3 * Quantile(values, 0.5), 1e3 * Quantile(values, 0), 1e3 * Quantile(values, 0.25),
                1e3 * Quantile(values, 0.75), 1e3 * Quantile(values, 1), 1e3 * first[f].seconds);
  }
  // A difference of two medians, not the median of the per-round differences, so it matches the
  // numerator of savedOverProbe.ofMedians. It is negative if the warm builds were slower.
  const double saved = Quantile(Seconds(samples[kCold]), 0.5) - Quantile(Seconds(samples[kWarm]), 0.5);
  std::printf("\ncold - warm: %.3f ms\n", 1e3 * saved);
  std::printf("%-24s %8s %8s %17s %8s\n", "ratio", "medians", "paired", "(95 % interval)", "minimums");
  const struct {
    const char* name;
    // A reference to one of the locals above, which outlive the table.
    const Ratios& ratios;
    const char* note;
  } rows[] = {
      {"warm / floor", warmOverFloor, warmMet ? kWarmMet : kWarmMissed},
      {"(cold - warm) / swprobe", savedOverProbe, savedMet ? kSavedMet : kSavedMissed},
      {"floor+2nd SCL / floor", layerCallsOverFloor, "the layer's 2nd SetCooperativeLevel"},
      {"warm / (floor+2nd SCL)", warmOverLayerCalls, "the layer's own work"},
  };
  for (const auto& row : rows) {
    std::printf("%-24s %8.3f %8.3f   (%6.3f, %6.3f) %8.3f   %s\n", row.name, row.ratios.ofMedians,
                row.ratios.paired, row.ratios.pairedLow, row.ratios.pairedHigh, row.ratios.ofMinimums,
                row.note);
  }

  // Where the time of the bare figures goes, call by call (medians per run).
  for (Figure f : {kFloor, kLayerCalls, kSoftware, kFileMap}) {
    // Cold and warm are not in this list because their builds run after the breakdown has ended.
    std::printf("\n%s, by platform call (median ms per run):\n", kFigureTitles[f]);
    for (int c = 0; c < kCallCount; ++c) {
      std::vector<double> values;
      for (const Sample& sample : samples[f]) values.push_back(sample.breakdown.seconds[c]);
      // Each call gets its own median, so the lines need not add up to the figure's median. A call
      // that took no time in most rounds has a median of 0 and is left out.
      const double m = Quantile(values, 0.5);
      if (m > 0) std::printf("  %-44s %10.3f\n", kCallNames[c], 1e3 * m);
    }
  }
#ifndef _WIN32
  std::printf("\nplatform calls per run on the simulated machine:\n  %-24s %8s %8s %8s %8s %8s\n",
              "operation", "floor", "+2nd SCL", "warm", "cold", "swprobe");
  for (size_t op = 0; op < kSimOperationCount; ++op) {
    // The counts come from the first measured round, not from a median or the warm-up. `calls` has
    // one entry per name in kSimOperations, in the same order, so `op` indexes both.
    std::printf("  %-24s %8llu %8llu %8llu %8llu %8llu\n", kSimOperations[op],
                static_cast<unsigned long long>(samples[kFloor].front().calls[op]),
                static_cast<unsigned long long>(samples[kLayerCalls].front().calls[op]),
                static_cast<unsigned long long>(samples[kWarm].front().calls[op]),
                static_cast<unsigned long long>(samples[kCold].front().calls[op]),
                static_cast<unsigned long long>(samples[kSoftware].front().calls[op]));
  }
#endif

  // Opens the JSON object that the last printf closes. Each piece in between starts with its own
  // comma, so a new field must do the same and go before the closing brace.
  std::printf("\n{\"benchmark\":\"wine_startup\",\"platform\":\"%s\",\"wine\":\"%s\",\"rounds\":%d",
              kPlatformName, wine.c_str(), rounds);
  for (int f = 0; f < kFigureCount; ++f) {
    const std::vector<double> values = Seconds(samples[f]);
    std::printf(
        ",\"%s\":{\"median_ms\":%.4f,\"min_ms\":%.4f,\"p25_ms\":%.4f,\"p75_ms\":%.4f,\"max_ms\":%.4f,"
        "\"first_ms\":%.4f}",
        kFigureNames[f], 1e3 * Quantile(values, 0.5), 1e3 * Quantile(values, 0), 1e3 * Quantile(values, 0.25),
        1e3 * Quantile(values, 0.75), 1e3 * Quantile(values, 1), 1e3 * first[f].seconds);
  }
  std::printf(",\"cold_minus_warm_ms\":%.4f", 1e3 * saved);
  const struct {
    const char* name;
    const Ratios& ratios;
  } ratios[] = {{"warm_over_floor", warmOverFloor},
                {"saved_over_swprobe", savedOverProbe},
                {"layer_calls_over_floor", layerCallsOverFloor},
                {"warm_over_layer_calls", warmOverLayerCalls}};
  // Within this loop `ratio` is the table's row and hides the lambda of that name.
  for (const auto& ratio : ratios) {
    std::printf(",\"%s\":{\"medians\":%.4f,\"paired\":%.4f,\"paired_low\":%.4f,\"paired_high\":%.4f,"
                "\"minimums\":%.4f}",
                ratio.name, ratio.ratios.ofMedians, ratio.ratios.paired, ratio.ratios.pairedLow,
                ratio.ratios.pairedHigh, ratio.ratios.ofMinimums);
  }
  std::printf(",\"targets_met\":{\"warm_within_5pct_of_floor\":%s,\"saved_at_least_90pct_of_swprobe\":%s}",
              warmMet ? "true" : "false", savedMet ? "true" : "false");
  std::vector<double> repeat;
  for (const Sample& sample : samples[kLayerCalls]) {
    // Only the layer_calls figure is asked for this, as the floor is measured without the second
    // SetCooperativeLevel.
    repeat.push_back(sample.breakdown.seconds[kRepeatCooperativeLevel]);
  }
  std::printf(",\"second_cooperative_level_ms\":%.4f", 1e3 * Quantile(repeat, 0.5));
  std::printf(
      ",\"census\":{\"reports\":%u,\"adapters\":%u,\"modes\":%u,\"d3dDevices\":%u,\"layerDevices\":%u,"
      "\"formats\":%u,\"surfaceTests\":%u,\"renderable\":%u}}\n",
      census.reports, census.adapters, census.modes, census.d3dDevices,
      static_cast<unsigned>(census.layerDevices), census.formats, census.surfaceTests, census.renderable);
}

}  // namespace startup_bench
