#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "indicators/internal.hpp"

using namespace indicators_core;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::size_t kHuge = 4294967295u;

// Exact comparison that treats NaN as equal to NaN and tells signed zeros apart.
void expect_series(const Series& got, const Series& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "index " << i << " got " << got[i];
    } else {
      EXPECT_EQ(got[i], want[i]) << "index " << i;
      EXPECT_EQ(std::signbit(got[i]), std::signbit(want[i])) << "sign at index " << i;
    }
  }
}

bool all_nan(const Series& s) {
  for (double v : s)
    if (!std::isnan(v)) return false;
  return true;
}

// Reference folds: the trailing extreme starts at the newest value and takes a
// window value only when strictly better; rolling_max folds full windows from
// -inf skipping NaN.
Series fold_extreme(const std::vector<double>& v, std::size_t p, bool is_max) {
  Series out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t s = i >= p ? i + 1 - p : 0;
    double acc = v[i];
    for (std::size_t j = s; j <= i && p > 0; ++j) {
      if (is_max ? v[j] > acc : v[j] < acc) acc = v[j];
    }
    out[i] = acc;
  }
  return out;
}

Series fold_rolling_max(const std::vector<double>& v, std::size_t w) {
  Series out(v.size(), NaN);
  if (w == 0 || w > v.size()) return out;
  for (std::size_t s = 0; s + w <= v.size(); ++s) {
    double acc = -inf;
    for (std::size_t j = s; j < s + w; ++j)
      if (!std::isnan(v[j]) && v[j] > acc) acc = v[j];
    out[s + w - 1] = acc;
  }
  return out;
}

}  // namespace

TEST(Primitives, SimpleMovingAverage) {
  const std::vector<double> v{1, 2, 3, 4};
  expect_series(sma_internal(v, 2), {NaN, 1.5, 2.5, 3.5});
  expect_series(sma_internal(v, 4), {NaN, NaN, NaN, 2.5});
  expect_series(sma_internal(v, 5), {NaN, NaN, NaN, NaN});
  expect_series(sma_internal(v, 0), {NaN, NaN, NaN, NaN});
  // The window recovers once the NaN has left it.
  expect_series(sma_internal(std::vector<double>{1, NaN, 3, 4, 5}, 2), {NaN, NaN, NaN, 3.5, 4.5});
  // An infinity poisons the running sum for good once it leaves, windows of
  // one number included.
  expect_series(sma_internal(std::vector<double>{1, inf, 3, 4}, 1), {1, inf, NaN, NaN});
  expect_series(sma_internal(std::vector<double>{1, inf, 3, 3, 3}, 2), {NaN, inf, inf, NaN, NaN});
  // A window of zeros of either sign averages to +0.
  expect_series(sma_internal(std::vector<double>{-0.0, -0.0, 0.0}, 2), {NaN, 0.0, 0.0});
}

TEST(Primitives, OneBarAverageIsTheValue) {
  // (10.1 + 11.3) - 10.1 is not 11.3: a running sum would miss the value.
  const std::vector<double> v{10.1, 11.3, 0.3, 1e300, -2.5, 0.0};
  EXPECT_NE((10.1 + 11.3) - 10.1, 11.3);
  expect_series(sma_internal(v, 1), Series(v.begin(), v.end()));
}

TEST(Primitives, SimpleMovingAverageOfOneNumberIsTheNumber) {
  // 0.1, 0.7, then 0.3 four times: the running sum leaves ulps that the
  // windows of 0.3 alone do not show.
  const std::vector<double> v{0.1, 0.7, 0.3, 0.3, 0.3, 0.3};
  const Series s = sma_internal(v, 2);
  EXPECT_NE((((0.1 + 0.7) + 0.3 - 0.1) + 0.3 - 0.7) / 2.0, 0.3);  // what the running sum gives
  EXPECT_EQ(s[3], 0.3);
  EXPECT_EQ(s[5], 0.3);
  EXPECT_EQ(s[2], ((0.1 + 0.7) + 0.3 - 0.1) / 2.0);  // a window of two numbers keeps the running sum
}

TEST(Primitives, SimpleMovingAverageKeepsRunningSumOrder) {
  // 0.1 + 0.2 + 0.3 - 0.1 differs from 0.2 + 0.3: the running sum is never
  // recomputed per window.
  const std::vector<double> v{0.1, 0.2, 0.3};
  const Series s = sma_internal(v, 2);
  EXPECT_EQ(s[2], ((0.1 + 0.2) + 0.3 - 0.1) / 2.0);
}

TEST(Primitives, ExponentialMovingAverage) {
  const std::vector<double> v{1, 2, 3, 4};
  expect_series(ema_internal(v, 2), {NaN, 1.5, 1.5 * (1.0 - 2.0 / 3.0) + 3 * (2.0 / 3.0),
                                     (1.5 * (1.0 - 2.0 / 3.0) + 3 * (2.0 / 3.0)) * (1.0 - 2.0 / 3.0) + 4 * (2.0 / 3.0)});
  expect_series(ema_internal(v, 4), {NaN, NaN, NaN, 2.5});
  expect_series(ema_internal(v, 5), {NaN, NaN, NaN, NaN});
  // A NaN after the seed poisons everything after it.
  expect_series(ema_internal(std::vector<double>{1, 2, NaN, 4}, 2), {NaN, 1.5, NaN, NaN});
}

TEST(Primitives, SmoothedAndWilderAverages) {
  expect_series(smma_internal(std::vector<double>{1, 2, 3}, 2), {NaN, 1.5, 2.25});
  expect_series(smma_internal(std::vector<double>{1, 2, 3}, 4), {NaN, NaN, NaN});
  expect_series(smma_internal(std::vector<double>{1, 2, 3}, 0), {NaN, NaN, NaN});
  expect_series(rma_internal(std::vector<double>{2, 4, 6}, 2), {2, 3, 4.5});
  // Longer period than data: the running mean throughout.
  expect_series(rma_internal(std::vector<double>{2, 4, 6}, kHuge), {2, 3, 4});
}

TEST(Primitives, WeightedAverageWeighsNewestMost) {
  const std::vector<double> v{1, 2, 3};
  expect_series(wma_internal(v, 3), {NaN, NaN, (1.0 * 1 + 2.0 * 2 + 3.0 * 3) / 6.0});
  expect_series(wma_internal(std::vector<double>{1, 2, 3, 10}, 2), {NaN, (1 + 2.0 * 2) / 3, (2 + 3.0 * 2) / 3, (3 + 10.0 * 2) / 3});
  expect_series(wma_internal(v, 0), {NaN, NaN, NaN});
  expect_series(wma_internal(v, 4), {NaN, NaN, NaN});
  expect_series(wma_internal(std::vector<double>{1, NaN, 3, 4}, 2), {NaN, NaN, NaN, (3 + 4.0 * 2) / 3});
}

TEST(Primitives, StandardDeviation) {
  expect_series(std_dev_internal(std::vector<double>{1, 2, 3, 4}, 2), {NaN, 0.5, 0.5, 0.5});
  expect_series(std_dev_internal(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9}, 8),
                {NaN, NaN, NaN, NaN, NaN, NaN, NaN, 2.0});
  expect_series(std_dev_internal(std::vector<double>{1, NaN, 3, 4}, 2), {NaN, NaN, NaN, 0.5});
  expect_series(std_dev_internal(std::vector<double>{1, 2}, 0), {NaN, NaN});
}

TEST(Primitives, MovingSum) {
  const std::vector<double> v{1, 2, 3, 4};
  expect_series(moving_sum_internal(v, 2), {1, 3, 5, 7});
  expect_series(moving_sum_internal(v, 0), {0, 0, 0, 0});
  expect_series(moving_sum_internal(v, kHuge), {1, 3, 6, 10});
  expect_series(moving_sum_internal(std::vector<double>{1, NaN, 3, 4}, 1), {1, NaN, NaN, NaN});
}

TEST(Primitives, MovingExtremes) {
  const std::vector<double> v{3, 1, 2};
  expect_series(moving_max_internal(v, 2), {3, 3, 2});
  expect_series(moving_min_internal(v, 2), {3, 1, 1});
  expect_series(moving_max_internal(v, 0), {3, 1, 2});
  expect_series(moving_min_internal(v, kHuge), {3, 1, 1});
  // NaN inside the window is skipped, a NaN newest value is the result.
  expect_series(moving_max_internal(std::vector<double>{5, NaN, 1, 2}, 3), {5, NaN, 5, 2});
  // Among equal extremes the newest wins when it is one of them.
  expect_series(moving_max_internal(std::vector<double>{0.0, -0.0}, 2), {0.0, -0.0});
  expect_series(moving_max_internal(std::vector<double>{-0.0, 0.0, -1.0}, 3), {-0.0, 0.0, -0.0});
}

TEST(Primitives, RollingMax) {
  expect_series(rolling_max(std::vector<double>{1, NaN, NaN, 2}, 2), {NaN, 1, -inf, 2});
  expect_series(rolling_max(std::vector<double>{1, 2}, 0), {NaN, NaN});
  expect_series(rolling_max(std::vector<double>{1, 2}, 3), {NaN, NaN});
  expect_series(rolling_max(std::vector<double>{4, 1, 2, 3, 0}, 3), {NaN, NaN, 4, 3, 3});
}

TEST(Primitives, ExtremesMatchWindowFoldsOnRandomData) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int round = 0; round < 50; ++round) {
    std::vector<double> v(40);
    for (double& x : v) {
      const int r = pick(rng);
      // Few distinct values so ties, signed zeros and NaN runs are common.
      x = r == 0 ? NaN : r == 1 ? -0.0 : r == 2 ? 0.0 : static_cast<double>(r % 4);
    }
    for (std::size_t p : {0u, 1u, 2u, 3u, 5u, 13u, 40u, 41u}) {
      expect_series(moving_max_internal(v, p), fold_extreme(v, p, true));
      expect_series(moving_min_internal(v, p), fold_extreme(v, p, false));
      expect_series(rolling_max(v, p), fold_rolling_max(v, p));
    }
  }
}

TEST(Primitives, TrueRange) {
  expect_series(tr_internal(std::vector<double>{10, 12}, std::vector<double>{8, 11}, std::vector<double>{13, 12}),
                {2, 2});
  // A NaN previous close floors both gaps to zero; a NaN range loses to them.
  expect_series(tr_internal(std::vector<double>{10, 12}, std::vector<double>{8, 11}, std::vector<double>{NaN, 12}),
                {2, 1});
  expect_series(tr_internal(std::vector<double>{10, NaN}, std::vector<double>{8, 11}, std::vector<double>{9, 12}),
                {2, 0});
  // Shorter lows or closes never read past their end.
  expect_series(tr_internal(std::vector<double>{10, 12, 13}, std::vector<double>{8}, std::vector<double>{9}),
                {2, NaN, NaN});
}

TEST(Primitives, EmptyInputsAndHugePeriods) {
  const std::vector<double> empty;
  for (std::size_t p : {std::size_t{0}, std::size_t{1}, kHuge}) {
    EXPECT_TRUE(sma_internal(empty, p).empty());
    EXPECT_TRUE(ema_internal(empty, p).empty());
    EXPECT_TRUE(smma_internal(empty, p).empty());
    EXPECT_TRUE(rma_internal(empty, p).empty());
    EXPECT_TRUE(wma_internal(empty, p).empty());
    EXPECT_TRUE(std_dev_internal(empty, p).empty());
    EXPECT_TRUE(moving_sum_internal(empty, p).empty());
    EXPECT_TRUE(moving_max_internal(empty, p).empty());
    EXPECT_TRUE(moving_min_internal(empty, p).empty());
    EXPECT_TRUE(rolling_max(empty, p).empty());
  }
  EXPECT_TRUE(tr_internal(empty, empty, empty).empty());
  const std::vector<double> v{1, 2, 3};
  for (std::size_t p : {kHuge, std::numeric_limits<std::size_t>::max()}) {
    EXPECT_TRUE(all_nan(sma_internal(v, p)));
    EXPECT_TRUE(all_nan(ema_internal(v, p)));
    EXPECT_TRUE(all_nan(smma_internal(v, p)));
    EXPECT_TRUE(all_nan(wma_internal(v, p)));
    EXPECT_TRUE(all_nan(std_dev_internal(v, p)));
    EXPECT_TRUE(all_nan(rolling_max(v, p)));
  }
  // A zero period outside the contract of the two recursive averages is NaN, not a crash.
  EXPECT_TRUE(all_nan(ema_internal(v, 0)));
  EXPECT_TRUE(all_nan(rma_internal(v, 0)));
}
