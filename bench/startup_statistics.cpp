/*
 * Reduces per-round times to order statistics and ratios of them. RatioOf builds on the other two
 * functions: Quantile supplies its medians and minimums, MedianInterval the bounds around the
 * paired ratio. The functions share no state and sort only their own copies, so callers keep their
 * round order.
 */
#include "bench/startup_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace startup_bench {

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // `q` must lie in 0 to 1. For 1, 2, 3, 4 and q = 0.25, `at` is 0.75, which gives 1 + (2 - 1) *
  // 0.75 = 1.75.
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

void MedianInterval(std::vector<double> values, double* low, double* high) {
  *low = *high = 0;
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  // 1.96 standard deviations of sqrt(n) / 2 each. For n = 40 this is 6.2, giving ranks 13 and 28,
  // counted from 1.
  const double spread = 0.98 * std::sqrt(n);
  const long lowRank = std::max(1L, static_cast<long>(std::floor(n / 2 - spread)));
  const long highRank = std::min(static_cast<long>(n), static_cast<long>(std::ceil(n / 2 + 1 + spread)));
  *low = values[lowRank - 1];
  *high = values[highRank - 1];
}

Ratios RatioOf(const std::vector<double>& numerator, const std::vector<double>& subtrahend,
               const std::vector<double>& denominator) {
  const auto value = [](const std::vector<double>& seconds, size_t i) {
    return i < seconds.size() ? seconds[i] : 0.0;
  };
  std::vector<double> perRound;
  for (size_t i = 0; i < numerator.size() && i < denominator.size(); ++i) {
    perRound.push_back((value(numerator, i) - value(subtrahend, i)) / value(denominator, i));
  }
  const double sub = Quantile(subtrahend, 0.5);
  const double subMin = Quantile(subtrahend, 0);
  Ratios ratios;
  // Medians use each whole vector, even where lengths differ and perRound stops short.
  ratios.ofMedians = (Quantile(numerator, 0.5) - sub) / Quantile(denominator, 0.5);
  ratios.paired = Quantile(perRound, 0.5);
  MedianInterval(perRound, &ratios.pairedLow, &ratios.pairedHigh);
  ratios.ofMinimums = (Quantile(numerator, 0) - subMin) / Quantile(denominator, 0);
  return ratios;
}

}  // namespace startup_bench
