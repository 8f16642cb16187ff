// Direct calls of the statistics and market-breadth indicators: the paths the
// Python layer refuses before they are reached (unequal lengths, empty
// inputs, non-finite percentages).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "indicators/market/breadth.hpp"
#include "indicators/statistics/statistics.hpp"

namespace {

using namespace indicators_core;
using std::vector;

// NaN and infinity serve as percentages the Python layer cannot send; further down, ten NaN
// advances fill a McClellan input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The two lengths differ, so any two-series call given kThree then kFour reaches the length check,
// which reports 4 against 3.
const vector<double> kThree{1.0, 2.0, 3.0};
const vector<double> kFour{1.0, 2.0, 3.0, 4.0};

// Each two-series statistic measures the other series against the first, so index 1 is named; code
// 2 is the code this mismatch carries.
TEST(StatisticsDirect, LengthMismatchNamesTheSecondSeries) {
  const std::string expected = "Arrays must have equal length: Array at index 1 has length 4, expected 3";
  auto c = statistics::cointegration(kThree, kFour);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().code(), 2u);
  EXPECT_EQ(c.error().message(), expected);
  auto r = statistics::correlation(kThree, kFour);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), expected);
  auto v = statistics::value_when(kThree, kFour);
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message(), expected);
}

// The period check runs first: cointegration with a valid period 5 but beta_period 0 still reports
// the zero, though the lengths also differ; code 0 is the zero-period code.
TEST(StatisticsDirect, ZeroPeriodComesBeforeTheLengthCheck) {
  auto c = statistics::cointegration(kThree, kFour, statistics::CointegrationConfig{.period = 5, .beta_period = 0});
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().message(), "Period must be greater than 0, got 0");
  auto r = statistics::correlation(kThree, kFour, statistics::CorrelationConfig{.period = 0});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code(), 0u);
}

// Empty input is not an error here. McClellan with three advances and no declines succeeds with
// nothing, so its empty case is taken before the equal-length check tested below.
TEST(StatisticsDirect, EmptyInputsGiveEmptySeries) {
  const vector<double> none;
  EXPECT_TRUE(statistics::cointegration(none, none)->empty());
  EXPECT_TRUE(statistics::correlation(none, none)->empty());
  EXPECT_TRUE(statistics::percent_rank(none)->empty());
  EXPECT_TRUE(statistics::percentile_nearest_rank(none)->empty());
  EXPECT_TRUE(statistics::value_when(none, none)->empty());
  EXPECT_TRUE(market::advance_decline_line(none, kThree).empty());
  EXPECT_TRUE(market::mcclellan_oscillator(kThree, none)->empty());
}

// With period 4 only bar 3 closes a full window, whose sorted values are 1, 2, 3, 4; NaN and -inf
// must give 1, and +inf must give 4.
TEST(StatisticsDirect, NonFinitePercentagesStayInsideTheWindow) {
  const vector<double> window{4.0, 1.0, 3.0, 2.0};
  struct Case {
    double q;
    double linear;
    double nearest;
  };
  // A NaN rank counts as the first order statistic; infinite ones clamp.
  for (const Case c : {Case{kNaN, 1.0, 1.0}, Case{kInf, 4.0, 4.0}, Case{-kInf, 1.0, 1.0}}) {
    auto a = statistics::percentile_linear_interpolation(window, 4, c.q);
    auto b = statistics::percentile_nearest_rank(window, 4, c.q);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)[3], c.linear) << c.q;
    EXPECT_EQ((*b)[3], c.nearest) << c.q;
  }
}

// huge is the largest uint32. No window that size fits four bars, so each call must still answer
// four values, all NaN.
TEST(StatisticsDirect, HugePeriodsNeitherAllocateNorRead) {
  constexpr std::uint32_t huge = 4294967295u;
  for (const auto& out : {*statistics::percentile_linear_interpolation(kFour, huge, 50.0),
                          *statistics::percentile_nearest_rank(kFour, huge, 1e300),
                          *statistics::percent_rank(kFour, statistics::PercentRankConfig{.period = huge}),
                          *statistics::correlation(kFour, kFour, statistics::CorrelationConfig{.period = huge}),
                          *statistics::cointegration(kFour, kFour, statistics::CointegrationConfig{huge, huge}),
                          *statistics::value_when(kFour, kFour, huge)}) {
    ASSERT_EQ(out.size(), 4u);
    for (double x : out) EXPECT_TRUE(std::isnan(x));
  }
}

// The output takes the shorter length: two bars, then one. The expected 1 then 0 agree with adding
// 1 for 10 over 5 and taking 1 away for 5 under 10.
TEST(StatisticsBreadth, AdvanceDeclineLineFollowsTheShorterInput) {
  EXPECT_EQ(market::advance_decline_line(vector<double>{10, 5, 7}, vector<double>{5, 10}), (Series{1.0, 0.0}));
  EXPECT_EQ(market::advance_decline_line(vector<double>{1}, vector<double>{0, 9, 9}), (Series{1.0}));
}

// 40 against 39 fails on length first (code 5). Ten NaN advances then fail on the 39-point minimum
// rather than on their values.
TEST(StatisticsBreadth, McClellanLengthMessagesInOrder) {
  auto unequal = market::mcclellan_oscillator(vector<double>(40, 1.0), vector<double>(39, 1.0));
  ASSERT_FALSE(unequal);
  EXPECT_EQ(unequal.error().code(), 5u);
  EXPECT_EQ(unequal.error().message(), "Advances and declines arrays must be equal length");
  auto shortish = market::mcclellan_oscillator(vector<double>(10, kNaN), vector<double>(10, 1.0));
  ASSERT_FALSE(shortish);
  EXPECT_EQ(shortish.error().message(), "Advances and declines arrays must have at least 39 data points");
}

}  // namespace
