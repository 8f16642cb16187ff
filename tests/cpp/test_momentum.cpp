/*
 * Runs the momentum cores and accumulation/distribution on four-bar fixtures and checks exact
 * outputs. Mismatched lengths either give empty results or give errors whose messages are compared
 * word for word. The other tests cover empty inputs, Ichimoku leading spans whose shift is counted
 * rather than stored, the average-price reducer, larsson over lows shorter than its highs, and the
 * KST rate's divisor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "indicators/momentum/momentum.hpp"
#include "indicators/volume/accumulation_distribution.hpp"

using namespace indicators_core;
using namespace indicators_core::momentum;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The largest std::uint32_t value, used as a period or lag that no four-bar input can fill.
constexpr std::uint32_t kHuge = 4294967295u;

const std::vector<double> kHighs{10, 11, 12, 13};
const std::vector<double> kLows{8, 9, 10, 11};
const std::vector<double> kCloses{9, 10, 11, 12};
// One bar shorter than the other fixtures, so whichever argument takes it is reported as the
// mismatched index.
const std::vector<double> kShort{9, 10, 11};

std::string mismatch_text(const IndicatorError& e) { return e.message(); }

}  // namespace

TEST(MomentumCores, UnequalLengthsGiveEmptyResults) {
  const auto stoch = stochastic_oscillator(kHighs, kLows, kShort);
  EXPECT_TRUE(stoch.k.empty());
  EXPECT_TRUE(stoch.d.empty());
  EXPECT_TRUE(ultimate_oscillator(kHighs, kShort, kCloses).empty());
  const auto cloud = ichimoku_cloud(kHighs, kLows, kShort);
  EXPECT_TRUE(cloud.tenkan.empty() && cloud.kijun.empty() && cloud.ssa.empty() && cloud.ssb.empty() &&
              cloud.lagging_span.empty());
  const auto chaikin = chaikin_oscillator(kHighs, kLows, kCloses, kShort);
  EXPECT_TRUE(chaikin.ad_result.empty());
  EXPECT_TRUE(chaikin.cmo_result.empty());
  EXPECT_TRUE(volume::accumulation_distribution(kHighs, kLows, kCloses, kShort).empty());
}

TEST(MomentumCores, LengthMismatchErrors) {
  auto w = williams_r(kHighs, kLows, kShort);
  ASSERT_FALSE(w);
  // Index 2 is the third argument, the closes; the expected length is that of the first array, 4.
  EXPECT_EQ(mismatch_text(w.error()), "Arrays must have equal length: Array at index 2 has length 3, expected 4");
  w = williams_r(kHighs, kShort, kShort);
  ASSERT_FALSE(w);
  EXPECT_EQ(mismatch_text(w.error()), "Arrays must have equal length: Array at index 1 has length 3, expected 4");
  // The period check comes before the length check.
  w = williams_r(kHighs, kShort, kShort, WilliamsRConfig{.period = 0});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().code(), 0u);

  auto a = awesome_oscillator(kHighs, kShort);
  ASSERT_FALSE(a);
  EXPECT_EQ(mismatch_text(a.error()), "Arrays must have equal length: Array at index 1 has length 3, expected 4");
  // A fast period of 0 reports the period error rather than the length mismatch that is also
  // present.
  a = awesome_oscillator(kHighs, kShort, AwesomeOscillatorConfig{.fast_period = 0, .slow_period = {}});
  ASSERT_FALSE(a);
  EXPECT_EQ(mismatch_text(a.error()), "Period must be greater than 0, got 0");
}

TEST(MomentumCores, EmptyInputs) {
  const std::vector<double> none;
  EXPECT_TRUE(rsi(none).empty());
  const auto k = kst(none);
  EXPECT_TRUE(k.kst.empty() && k.signal.empty());
  const auto p = percentage_volume_oscillator(none);
  EXPECT_TRUE(p.pvo_result.empty() && p.signal_period.empty() && p.histogram.empty());
  // An empty input is a success holding an empty series, not an error.
  ASSERT_TRUE(price_rate_of_change(none));
  EXPECT_TRUE(price_rate_of_change(none)->empty());
  const auto cloud = ichimoku_cloud(none, none, none);
  EXPECT_TRUE(cloud.ssa.empty() && cloud.ssb.empty());
  const auto m = macd(none);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->macd.empty() && m->signal.empty() && m->histogram.empty());
}

TEST(MomentumCores, IchimokuLeadingSpansCountTheirShift) {
  const auto cloud = ichimoku_cloud(kHighs, kLows, kCloses,
                                    IchimokuCloudConfig{.short_period = 2, .medium_period = kHuge, .long_period = 3,
                                                        .close_period = kHuge});
  // The shift is counted, not stored: only the n computed values are held.
  EXPECT_EQ(cloud.ssa.lead, kHuge);
  // The tail holds one value per bar, so its size is 4, and size() is the lead plus the tail.
  EXPECT_EQ(cloud.ssa.tail.size(), 4u);
  EXPECT_EQ(cloud.ssa.size(), std::size_t{kHuge} + 4);
  EXPECT_EQ(cloud.ssb.tail.size(), 4u);
  EXPECT_EQ(cloud.ssa[0], 0.0);
  EXPECT_EQ(cloud.ssa[std::size_t{kHuge} + 3], 0.0);  // kijun never fills
  // ssb over 3 bars is the midpoint of the highest high and lowest low: bars 0 to 2 give (12+8)/2
  // = 10, bars 1 to 3 give (13+9)/2 = 11, landing at tail slots 2 and 3 after the kHuge lead.
  EXPECT_EQ(cloud.ssb[std::size_t{kHuge} + 2], 10.0);
  EXPECT_EQ(cloud.ssb[std::size_t{kHuge} + 3], 11.0);
  // With a close_period of kHuge, no close shifts into any of the four slots, so each stays 0.
  EXPECT_EQ(cloud.lagging_span, (Series{0, 0, 0, 0}));

  const auto small = ichimoku_cloud(kHighs, kLows, kCloses,
                                    IchimokuCloudConfig{.short_period = 2, .medium_period = 2, .long_period = 3,
                                                        .close_period = 1});
  std::vector<double> ssa;
  for (std::size_t i = 0; i < small.ssa.size(); ++i) ssa.push_back(small.ssa[i]);
  // With periods of 2, tenkan and kijun agree: bar 1 gives (11+8)/2 = 9.5, bar 2 gives 10.5 and
  // bar 3 gives 11.5. Their mean is shifted by a lead of 2, giving 6 values.
  EXPECT_EQ(ssa, (std::vector<double>{0, 0, 0, 9.5, 10.5, 11.5}));
}

TEST(MomentumCores, AveragePriceReducer) {
  // Bar 0 is 0 because the 2-bar window is not yet full; bar 1 is (11+8)/2.
  EXPECT_EQ(average_price_reducer(kHighs, kLows, 2), (Series{0, 9.5, 10.5, 11.5}));
  EXPECT_EQ(average_price_reducer(kHighs, kLows, 0), (Series{0, 0, 0, 0}));
  EXPECT_EQ(average_price_reducer(kHighs, kLows, kHuge), (Series{0, 0, 0, 0}));
  const std::vector<double> highs{NaN, NaN, 5};
  const std::vector<double> lows{NaN, NaN, 3};
  const Series out = average_price_reducer(highs, lows, 2);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_TRUE(std::isnan(out[1]));  // -inf + inf
  EXPECT_EQ(out[2], 4.0);
}

TEST(MomentumCores, LarssonWithShortLowsDoesNotReadPastThem) {
  std::vector<double> highs(40, 5.0);
  const std::vector<double> lows(20, 5.0);
  const auto out = larsson(highs, lows);
  ASSERT_EQ(out.v1.size(), 40u);
  EXPECT_EQ(out.v1[14], 5.0);
  // The lows stop at 20 bars, so v1 from index 20 on is NaN while earlier bars still compute.
  EXPECT_TRUE(std::isnan(out.v1[20]));
  for (auto s : out.signal) EXPECT_EQ(s, 0);
}

TEST(MomentumCores, AccumulationDistribution) {
  // bar 0: ((9-8)-(10-9))/2 = 0; bar 1: ((11.5-9)-(12-11.5))/3 = 2/3 of 30;
  // bar 2: flat range adds nothing; bar 3: NaN low adds nothing.
  const std::vector<double> h{10, 12, 7, 9};
  const std::vector<double> l{8, 9, 7, NaN};
  const std::vector<double> c{9, 11.5, 7, 8};
  const std::vector<double> v{100, 30, 50, 10};
  const Series ad = volume::accumulation_distribution(h, l, c, v);
  const double second = 0.0 + ((11.5 - 9.0) - (12.0 - 11.5)) / 3.0 * 30.0;
  EXPECT_EQ(ad, (Series{0.0, second, second, second}));
  const std::vector<double> v_nan{100, NaN, 50, 10};
  const Series poisoned = volume::accumulation_distribution(h, l, c, v_nan);
  EXPECT_EQ(poisoned[0], 0.0);
  // A NaN volume at bar 1 carries into the running sum from then on, while bar 0 keeps its value.
  EXPECT_TRUE(std::isnan(poisoned[1]) && std::isnan(poisoned[3]));
}

TEST(MomentumCores, KstRateUsesMagnitude) {
  const std::vector<double> x{-10, -5, 0, 4};
  const Series r = kst_roc(x, 1);
  EXPECT_TRUE(std::isnan(r[0]));
  // The change is divided by the magnitude of the earlier value: (-5 - (-10)) / |-10| * 100 = 50,
  // and (0 - (-5)) / 5 * 100 = 100.
  EXPECT_EQ(r[1], 50.0);
  EXPECT_EQ(r[2], 100.0);
  EXPECT_TRUE(std::isnan(r[3]));  // previous value 0
  const Series zero_lag = kst_roc(x, 0);
  // A lag of 0 compares each value with itself, which gives 0/10 = 0 at index 0 and 0/0 = NaN at
  // index 2.
  EXPECT_EQ(zero_lag[0], 0.0);
  EXPECT_TRUE(std::isnan(zero_lag[2]));
  EXPECT_TRUE(std::isnan(kst_roc(x, kHuge)[3]));
}
