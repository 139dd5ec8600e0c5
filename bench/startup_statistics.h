// The start-up benchmark's statistics over per-round times. Plain
// arithmetic, so that the figures a report rests on can be checked apart
// from any clock or platform.
#ifndef BENCH_STARTUP_STATISTICS_H_
#define BENCH_STARTUP_STATISTICS_H_

#include <vector>

namespace startup_bench {

// The q-quantile (0 the minimum, 0.5 the median, 1 the maximum), linearly
// interpolated between neighbouring order statistics; 0 for no values.
double Quantile(std::vector<double> values, double q);

// The distribution-free 95 % confidence interval of a median: the order
// statistics that the binomial distribution of the sample places around it.
// Both 0 for no values.
void MedianInterval(std::vector<double> values, double* low, double* high);

// A ratio three ways: of the medians (the figure the targets name), the
// median of the per-round ratios (a round's figures saw the same load on the
// machine) with its 95 % confidence interval, and of the minimums (load only
// ever adds time).
struct Ratios {
  double ofMedians;
  double paired;
  double pairedLow;
  double pairedHigh;
  double ofMinimums;
};

// (numerator - subtrahend) / denominator, where element i of each vector is
// round i's time. Rounds pair up as far as numerator and denominator both
// reach; a subtrahend that is empty (or shorter) counts as 0 there.
Ratios RatioOf(const std::vector<double>& numerator, const std::vector<double>& subtrahend,
               const std::vector<double>& denominator);

}  // namespace startup_bench

#endif  // BENCH_STARTUP_STATISTICS_H_
