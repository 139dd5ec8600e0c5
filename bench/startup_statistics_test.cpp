#include "bench/startup_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace startup_bench {
namespace {

std::vector<double> OneTo(int n) {
  std::vector<double> values;
  for (int i = n; i >= 1; --i) values.push_back(i);  // unsorted on purpose
  return values;
}

TEST(StartupStatistics, QuantilesInterpolateBetweenOrderStatistics) {
  const struct {
    std::vector<double> values;
    double q;
    double expected;
  } cases[] = {
      {{}, 0.5, 0},
      {{7}, 0, 7},
      {{7}, 1, 7},
      {{3, 1, 2}, 0.5, 2},
      {{4, 1, 3, 2}, 0.5, 2.5},
      {{4, 1, 3, 2}, 0.25, 1.75},
      {{4, 1, 3, 2}, 0.75, 3.25},
      {{4, 1, 3, 2}, 0, 1},
      {{4, 1, 3, 2}, 1, 4},
      {{5, 5, 1}, 0.5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Quantile(c.values, c.q), c.expected) << c.values.size() << " values at " << c.q;
  }
}

TEST(StartupStatistics, MedianIntervalIsTheBinomialOrderStatistics) {
  const struct {
    int n;
    double low, high;
  } cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {6, 1, 6},      // too few rounds: the interval is the whole sample
      {10, 1, 10},
      {40, 13, 28},   // 20 -/+ 0.98 sqrt(40)
      {100, 40, 61},  // the textbook ranks for 100
      {120, 49, 72},
  };
  for (const auto& c : cases) {
    double low = -1, high = -1;
    MedianInterval(OneTo(c.n), &low, &high);
    EXPECT_EQ(low, c.low) << c.n << " values";
    EXPECT_EQ(high, c.high) << c.n << " values";
  }
}

TEST(StartupStatistics, RatiosOfMediansPairedRoundsAndMinimums) {
  const std::vector<double> none;
  const struct {
    const char* what;
    std::vector<double> numerator, subtrahend, denominator;
    double ofMedians, paired, ofMinimums;
  } cases[] = {
      {"proportional rounds", {2, 4, 6}, none, {1, 2, 3}, 2, 2, 2},
      // One slow round moves the median of the per-round ratios less than
      // it moves the ratio of the medians.
      {"one round under load", {1, 10, 3}, none, {1, 2, 3}, 1.5, 1, 1},
      {"less a subtrahend", {10, 12, 14}, {4, 5, 6}, {2, 3, 4}, 7.0 / 3, 7.0 / 3, 3},
      // Rounds pair only as far as both sides reach.
      {"unequal lengths", {2, 4, 100}, none, {1, 2}, 4 / 1.5, 2, 2},
      {"a short subtrahend counts as 0", {4, 6}, {2}, {1, 1}, 3, 4, 2},
  };
  for (const auto& c : cases) {
    const Ratios ratios = RatioOf(c.numerator, c.subtrahend, c.denominator);
    EXPECT_DOUBLE_EQ(ratios.ofMedians, c.ofMedians) << c.what;
    EXPECT_DOUBLE_EQ(ratios.paired, c.paired) << c.what;
    EXPECT_DOUBLE_EQ(ratios.ofMinimums, c.ofMinimums) << c.what;
    EXPECT_LE(ratios.pairedLow, ratios.paired) << c.what;
    EXPECT_GE(ratios.pairedHigh, ratios.paired) << c.what;
  }
}

TEST(StartupStatistics, PairedIntervalComesFromThePerRoundRatios) {
  // 100 rounds whose ratios are 0.01 ... 1.00: the interval is the 40th and
  // 61st of them, whatever order the rounds came in.
  std::vector<double> numerator = OneTo(100), denominator(100, 100.0);
  const Ratios ratios = RatioOf(numerator, {}, denominator);
  EXPECT_DOUBLE_EQ(ratios.paired, 0.505);
  EXPECT_DOUBLE_EQ(ratios.pairedLow, 0.40);
  EXPECT_DOUBLE_EQ(ratios.pairedHigh, 0.61);
}

}  // namespace
}  // namespace startup_bench
