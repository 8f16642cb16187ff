// The blended and portfolio strategies where Python cannot reach: dates,
// times and closes that are NaN, infinite or signed zeros, empty record
// lists, and the as-of index against the plain scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "strategies/fundamentals/blended/portfolio.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"

namespace vs = strategies_core::velmoras::strategies;
namespace vp = strategies_core::velmoras::portfolio;
using vs::Bar;
using vs::FactorPoint;
using vs::FundamentalPoint;
using vs::OnChainDataPoint;
using vs::PredictionMarketPoint;
using strategies_core::SignalSeries;
using Filings = std::vector<FundamentalPoint>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Bars are spaced one day apart in milliseconds, so a record dated k * kDay lines up with bar k.
constexpr double kDay = 86'400'000.0;

// A factor point with an empty symbol: only its date and value matter to the as-of lookups and
// portfolio scores below.
FactorPoint dated(double date, double value) { return FactorPoint{"", date, value}; }

// Bar i is at time i * kDay, and its open, high, low and close all equal closes[i], with volume 1.
// Every price-derived indicator therefore sees the same line, and one bad close reaches all of
// them.
std::vector<Bar> bars(const std::vector<double>& closes) {
  std::vector<Bar> out;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const double c = closes[i];
    out.push_back(Bar{static_cast<double>(i) * kDay, c, c, c, c, 1.0});
  }
  return out;
}

// The same date fills both date fields. With these figures the strategies below do produce signals
// on clean rising bars, so the tests can tell a filter that silences them apart from one that
// never fires.
FundamentalPoint good_filing(double filing_date = 0.0) {
  FundamentalPoint p{"ACME", filing_date, filing_date, "Q1", {}};
  p.data.net_income = 20;
  p.data.shareholders_equity = 100;
  p.data.total_liabilities = 50;
  p.data.eps = 1;
  p.data.market_cap = 100;
  p.data.operating_cash_flow = 20;
  return p;
}

// The result a strategy gives when nothing fires: one zero per bar.
SignalSeries zeros(std::size_t n) { return SignalSeries(n, 0); }

}  // namespace

// Worked case t = 8.5: dates 5, 2, 5 and 9 leave the two 5s as the latest at or before it, and the
// later of them gives 3.0. A NaN time compares false with every date, so only the fallback
// remains.
TEST(BlendedFrame, ValueAsOfTakesTheLatestDateAtOrBeforeTheTime) {
  const std::vector<FactorPoint> series{dated(5, 1.0), dated(2, 2.0), dated(5, 3.0), dated(9, 4.0)};
  EXPECT_EQ(vs::value_as_of(series, 1, -1.0), -1.0);
  EXPECT_EQ(vs::value_as_of(series, 2, -1.0), 2.0);
  EXPECT_EQ(vs::value_as_of(series, 5, -1.0), 3.0);  // equal dates: the later element
  EXPECT_EQ(vs::value_as_of(series, 8.5, -1.0), 3.0);
  EXPECT_EQ(vs::value_as_of(series, kInf, -1.0), 4.0);
  EXPECT_EQ(vs::value_as_of(series, kNaN, -1.0), -1.0);
  EXPECT_EQ(vs::value_as_of({}, 3, 7.0), 7.0);
}

TEST(BlendedFrame, ValueAsOfSkipsNanDatesAndRanksSignedZeros) {
  const std::vector<FactorPoint> nan_date{dated(kNaN, 1.0), dated(1, 2.0)};
  // The NaN-dated point never compares at or before 0.5, and date 1 is later than 0.5, so the
  // fallback is returned.
  EXPECT_EQ(vs::value_as_of(nan_date, 0.5, -1.0), -1.0);
  EXPECT_EQ(vs::value_as_of(nan_date, 1, -1.0), 2.0);
  // +0.0 ranks above -0.0 whatever their order; both apply at t = -0.0.
  const std::vector<FactorPoint> zeros_a{dated(0.0, 1.0), dated(-0.0, 2.0)};
  const std::vector<FactorPoint> zeros_b{dated(-0.0, 2.0), dated(0.0, 1.0)};
  EXPECT_EQ(vs::value_as_of(zeros_a, -0.0, -1.0), 1.0);
  EXPECT_EQ(vs::value_as_of(zeros_b, -0.0, -1.0), 1.0);
  EXPECT_EQ(vs::value_as_of(zeros_b, 0.0, -1.0), 1.0);
  // The value is returned unchanged, also when it is not finite.
  EXPECT_TRUE(std::isnan(vs::value_as_of(std::vector<FactorPoint>{dated(0, kNaN)}, 0, 1.0)));
}

// The list mixes duplicate dates, both zero signs, NaN and the infinities in no order. Every probe
// time, NaN included, must give the same value from the index as from the linear scan.
TEST(BlendedFrame, AsOfIndexAnswersLikeTheScan) {
  const std::vector<FactorPoint> series{dated(5, 1.0),  dated(-0.0, 2.0), dated(kNaN, 3.0), dated(2, 4.0),
                                        dated(5, 5.0),  dated(0.0, 6.0),  dated(-kInf, 7.0), dated(9, 8.0),
                                        dated(2, 9.0),  dated(-0.0, 10.0), dated(kInf, 11.0)};
  const vs::AsOfIndex index(series);
  for (double t : {-kInf, -1.0, -0.0, 0.0, 1.0, 2.0, 3.0, 5.0, 8.0, 9.0, 1e300, kInf, kNaN}) {
    EXPECT_EQ(index.at(t, -99.0), vs::value_as_of(series, t, -99.0)) << "t = " << t;
  }
  // An empty index has nothing to find and returns the fallback.
  EXPECT_EQ(vs::AsOfIndex({}).at(1.0, 4.0), 4.0);
}

TEST(BlendedFrame, GuardedAveragesRefuseZeroPeriodsAndNonFiniteValues) {
  const std::vector<double> values{1, 2, 3, 4};
  // Both guarded averages are run through the same checks: a zero period and any non-finite input
  // are refused with these exact messages.
  for (auto guarded : {&vs::guarded_sma, &vs::guarded_ema}) {
    const auto zero = guarded(values, 0);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().message(), "Period must be greater than 0, got 0");
    for (double bad : {kNaN, kInf, -kInf}) {
      const auto r = guarded(std::vector<double>{1, bad, 3}, 2);
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message(), "Input contains a non-finite value (NaN or Infinity)");
    }
    // The largest uint32 period is accepted. Being longer than the input, no window fills, and the
    // last bar is still NaN.
    const auto wide = guarded(values, 4294967295u);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->size(), 4u);
    EXPECT_TRUE(std::isnan((*wide)[3]));
  }
  const auto sma = vs::guarded_sma(values, 2);
  ASSERT_TRUE(sma.has_value());
  EXPECT_TRUE(std::isnan((*sma)[0]));
  // (3 + 4) / 2 = 3.5.
  EXPECT_EQ((*sma)[3], 3.5);
  const auto ema = vs::guarded_ema(values, 2);
  ASSERT_TRUE(ema.has_value());
  // The seed is the SMA of 1 and 2 at index 1. With a = 2 / 3, index 2 is 1.5 * (1 / 3) + 3 * (2 /
  // 3) = 2.5.
  EXPECT_EQ((*ema)[1], 1.5);
  EXPECT_DOUBLE_EQ((*ema)[2], 1.5 / 3.0 + 3.0 * 2.0 / 3.0);
}

// Without filings, every bar still gets its zero. Without bars, the result is empty whatever the
// records.
TEST(BlendedStrategies, EmptyListsGiveOneZeroPerBar) {
  const auto prices = bars({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(vs::qarp_strategy({}, prices), zeros(6));
  EXPECT_EQ(vs::composite_value_momentum_strategy({}, prices), zeros(6));
  EXPECT_EQ(vs::velmora_value_momentum_strategy({}, prices), zeros(6));
  EXPECT_EQ(vs::growth_quality_strategy({}, prices), zeros(6));
  EXPECT_EQ(vs::value_momentum_pattern_strategy({}, prices), zeros(6));
  EXPECT_EQ(vs::multi_factor_value_strategy({}, prices), zeros(6));
  const std::vector<FundamentalPoint> points{good_filing()};
  EXPECT_TRUE(vs::qarp_strategy(points, {}).empty());
  EXPECT_TRUE(vs::multi_factor_value_strategy(points, {}).empty());
  EXPECT_TRUE(vs::event_driven_strategy({}, {}).empty());
  EXPECT_TRUE(vs::on_chain_confirmation_strategy({}, {}).empty());
  EXPECT_TRUE(vs::alternative_data_strategy({}, {}).empty());
  // Without prediction records the odds are 0.0: only a negative threshold passes.
  vs::EventDrivenConfig negative;
  negative.odds_threshold = -1.0;
  negative.sma_period = 2;
  // With sma_period 2 and a threshold below the 0.0 odds, the trend check alone decides, and the
  // rising closes signal from bar 2 on.
  EXPECT_EQ(vs::event_driven_strategy({}, prices, negative), (SignalSeries{0, 0, 1, 1, 1, 1}));
}

TEST(BlendedStrategies, NonFiniteClosesSilenceTheGuardedIndicators) {
  const std::vector<FundamentalPoint> points{good_filing()};
  std::vector<double> closes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const auto clean = bars(closes);
  vs::QarpConfig qarp;
  qarp.donchian_period = 2;
  vs::VelmoraValueMomentumConfig velmora;
  velmora.sma_period = 2;
  vs::EventDrivenConfig event;
  event.sma_period = 2;
  event.odds_threshold = -1.0;
  // The clean bars signal somewhere ...
  ASSERT_NE(vs::qarp_strategy(points, clean, qarp), zeros(12));
  ASSERT_NE(vs::velmora_value_momentum_strategy(points, clean, velmora), zeros(12));
  ASSERT_NE(vs::event_driven_strategy({}, clean, event), zeros(12));
  // ... one non-finite close anywhere silences every bar.
  for (double bad : {kNaN, kInf, -kInf}) {
    // Bar 9 takes each non-finite value in turn, and bars() copies it into all four prices of that
    // bar.
    closes[9] = bad;
    const auto dirty = bars(closes);
    EXPECT_EQ(vs::qarp_strategy(points, dirty, qarp), zeros(12));
    EXPECT_EQ(vs::velmora_value_momentum_strategy(points, dirty, velmora), zeros(12));
    EXPECT_EQ(vs::composite_value_momentum_strategy(points, dirty), zeros(12));
    EXPECT_EQ(vs::event_driven_strategy({}, dirty, event), zeros(12));
    EXPECT_EQ(vs::on_chain_confirmation_strategy({}, dirty), zeros(12));
  }
}

TEST(BlendedStrategies, NanTimesAndDatesFindNothing) {
  // A filing with a NaN filing date never applies; a bar with a NaN time sees
  // only fallbacks.
  vs::VelmoraValueMomentumConfig config;
  config.sma_period = 2;
  const auto prices = bars({1, 2, 3, 4});
  // The baseline: with a good filing at date 0, bars 2 and 3 signal.
  EXPECT_EQ(vs::velmora_value_momentum_strategy(Filings{good_filing()}, prices, config), (SignalSeries{0, 0, 1, 1}));
  EXPECT_EQ(vs::velmora_value_momentum_strategy(Filings{good_filing(kNaN)}, prices, config), zeros(4));
  auto timeless = prices;
  // Bar 2 loses its time, so no filing applies to it and its signal drops to 0. Bar 3 keeps its
  // signal.
  timeless[2].time = kNaN;
  EXPECT_EQ(vs::velmora_value_momentum_strategy(Filings{good_filing()}, timeless, config), (SignalSeries{0, 0, 0, 1}));

  // Prediction records with a NaN time never count; a NaN price is never the
  // greatest.
  vs::EventDrivenConfig event;
  event.sma_period = 2;
  const std::vector<PredictionMarketPoint> records{{kNaN, "a", 0.9, 1.0}, {kDay, "a", kNaN, 1.0},
                                                   {2 * kDay, "b", 0.8, 1.0}, {3 * kDay, "a", kNaN, 1.0}};
  // Only the record at 2 * kDay has both a time and a price that are numbers. From bar 2 on it is
  // the one that counts.
  EXPECT_EQ(vs::event_driven_strategy(records, prices, event), (SignalSeries{0, 0, 1, 1}));

  // A netflow record with a NaN time never applies.
  vs::OnChainConfirmationConfig chain;
  chain.fast_ema = 2;
  chain.slow_ema = 3;
  // The closes fall and then rise, so the 2-bar EMA crosses above the 3-bar one once, at bar 5.
  const auto crossing = bars({5, 4, 3, 2, 3, 4, 5, 6});
  // A netflow of -1 dated 0 applies from bar 0 on. The same record with a NaN date never applies,
  // and the crossing goes unconfirmed.
  const std::vector<OnChainDataPoint> flows{{0, "exchangeNetflow", -1.0}};
  const std::vector<OnChainDataPoint> nan_flows{{kNaN, "exchangeNetflow", -1.0}};
  EXPECT_EQ(vs::on_chain_confirmation_strategy(flows, crossing, chain), (SignalSeries{0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(vs::on_chain_confirmation_strategy(nan_flows, crossing, chain), zeros(8));
}

TEST(BlendedStrategies, SuperTrendPeriodZeroGivesNoSignal) {
  vs::MultiFactorValueConfig config;
  // Even with no factors required, a zero SuperTrend period leaves every bar at 0.
  config.super_trend_period = 0;
  config.required_factors = 0;
  EXPECT_EQ(vs::multi_factor_value_strategy(Filings{good_filing()}, bars({1, 2, 3, 4, 5}), config), zeros(5));
}

TEST(Portfolio, ZScoresOverTheFiniteValues) {
  const auto z = vp::z_score_normalize(std::vector<double>{1.0, kNaN, 3.0, kInf, 5.0});
  ASSERT_EQ(z.size(), 5u);
  // Mean 3, sample variance (4 + 0 + 4) / 2 = 4.
  EXPECT_EQ(z, (std::vector<double>{-1.0, 0.0, 0.0, 0.0, 1.0}));
  // A single finite value has no sample variance. It scores 0, like the NaN.
  EXPECT_EQ(vp::z_score_normalize(std::vector<double>{2.0, kNaN}), (std::vector<double>{0.0, 0.0}));
  // Equal values give a variance of 0, and every score is 0 instead of a division by zero.
  EXPECT_EQ(vp::z_score_normalize(std::vector<double>{4.0, 4.0, 4.0}), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_TRUE(vp::z_score_normalize(std::vector<double>{}).empty());
}

TEST(Portfolio, NanScoresRankLast) {
  // Asset 3 has the z-score 1.5 in value and quality: the opposite huge
  // weights make those terms +inf and -inf, and its score NaN. The others
  // score by momentum alone: asset 1, then 2, then 0.
  const std::vector<FactorPoint> value{dated(0, 0.0), dated(0, 0.0), dated(0, 0.0), dated(0, 4.0)};
  const std::vector<FactorPoint> momentum{dated(0, 1.0), dated(0, 3.0), dated(0, 2.0), dated(0, 5.0)};
  const auto prices = bars({1, 1, 1, 1});
  vp::MultiFactorConfig config;
  config.value_weight = 1.7e308;
  config.quality_weight = -1.7e308;
  config.momentum_weight = 1.0;
  // Left at its default top percentile, the single best score, asset 1, takes the whole weight.
  EXPECT_EQ(vp::multi_factor_strategy(value, value, momentum, prices, config),
            (std::vector<double>{0.0, 1.0, 0.0, 0.0}));
  config.top_percentile = 0.75;  // k = 3: the NaN score is still left out
  const double third = 1.0 / 3.0;
  EXPECT_EQ(vp::multi_factor_strategy(value, value, momentum, prices, config),
            (std::vector<double>{third, third, third, 0.0}));
  // A NaN percentile yields no count, and the selection falls back to a single asset.
  config.top_percentile = kNaN;  // no count at all: k = 1
  EXPECT_EQ(vp::multi_factor_strategy(value, value, momentum, prices, config),
            (std::vector<double>{0.0, 1.0, 0.0, 0.0}));
}

TEST(Portfolio, ListsOfUnequalLengthAreAnError) {
  const std::vector<FactorPoint> three{dated(0, 1.0), dated(0, 2.0), dated(0, 3.0)};
  const std::vector<FactorPoint> two{dated(0, 1.0), dated(0, 2.0)};
  const auto result = vp::multi_factor_strategy(three, three, two, bars({1, 1, 1}));
  ASSERT_FALSE(result.has_value());
  // The message lists all four lengths in argument order, the prices counted as their number of
  // bars.
  EXPECT_EQ(result.error(),
            "value_factors, quality_factors, momentum_factors and prices must have the same length (got 3, 3, 2, 3)");
  // Four empty lists have equal lengths and give an empty weight list, not an error.
  EXPECT_EQ(vp::multi_factor_strategy({}, {}, {}, {}), std::vector<double>{});
}

TEST(Portfolio, InfinitePricesTakeNoPart) {
  // Each row is one asset's prices. Rows 0 and 2 each hold one infinite price.
  const std::vector<std::vector<double>> rows{{1, kInf, 1, 2}, {1, 2, 1, 2}, {kInf, 1, 2, 3}};
  vp::RiskParityConfig risk;
  risk.volatility_period = 3;
  // Only row 1 is all finite over the volatility window, so it takes the whole weight.
  EXPECT_EQ(vp::risk_parity_strategy(rows, risk), (std::vector<double>{0.0, 1.0, 0.0}));
  vp::DualMomentumConfig dual;
  // Over the last 3 steps rows 0 and 1 both go from 1 to 2. Row 0's infinite price lies between
  // those endpoints, and row 0 is the one given the weight.
  dual.momentum_period = 3;
  // Row 2's reference price is infinite: its momentum is NaN and never wins.
  EXPECT_EQ(vp::dual_momentum_strategy(rows, dual), (std::vector<double>{1.0, 0.0, 0.0}));
}
