// The start-up benchmark's report: the table of figures, the ratios against
// their targets, the breakdown by platform call (natively also the count of
// simulated platform calls) and one JSON line, all on standard output.
#ifndef BENCH_STARTUP_REPORT_H_
#define BENCH_STARTUP_REPORT_H_

#include <vector>

#include "bench/startup_figures.h"

namespace startup_bench {

// `samples` holds each figure's rounds in round order, so that element i of
// every figure saw the same round; `first` the warm-up round's samples.
void Report(const std::vector<Sample> (&samples)[kFigureCount], const Sample (&first)[kFigureCount],
            const Census& census, int rounds);

// The version of Wine the program runs under; empty when not under Wine.
std::string WineVersion();

}  // namespace startup_bench

#endif  // BENCH_STARTUP_REPORT_H_
