// Factor library entry points as the strategies call them: the growth core
// by metric text, default periods, empty inputs and the group order.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "factors/factors.hpp"

using namespace factors_core;

namespace {

// One day in milliseconds, so that dates built as day * kDay sit whole days apart.
constexpr double kDay = 86'400'000.0;

// Builds a filing in the field order symbol, date, filing date, period, data, with the period "Q1"
// unless one is given.
FundamentalPoint filing(std::string symbol, double date, double filing_date, FundamentalPointData data,
                        std::string period = "Q1") {
  return FundamentalPoint{std::move(symbol), date, filing_date, std::move(period), std::move(data)};
}

// Pulls out the values in series order, so that a whole result can be checked with one EXPECT_EQ.
std::vector<double> values(const FactorSeries& points) {
  std::vector<double> out;
  for (const auto& p : points) out.push_back(p.value);
  return out;
}

// Pulls out the symbols in series order, which shows both the grouping and the order of the
// groups.
std::vector<std::string> symbols(const FactorSeries& points) {
  std::vector<std::string> out;
  for (const auto& p : points) out.push_back(p.symbol);
  return out;
}

}  // namespace

TEST(FactorsGrowthCore, MetricTextsSelectTheFigure) {
  FundamentalPointData a, b;
  a.revenue = 100.0;
  a.eps = 2.0;
  a.cost_and_expenses = 50.0;
  b.revenue = 110.0;
  b.eps = 3.0;
  b.cost_and_expenses = 40.0;
  // Two filings of A a year apart give one growth point, (later - earlier) / earlier: revenue (110
  // - 100) / 100 = 0.1, eps (3 - 2) / 2 = 0.5, costs (40 - 50) / 50 = -0.2.
  const std::vector<FundamentalPoint> filings = {filing("A", 0.0, 1.0, a), filing("A", 365 * kDay, 2.0, b)};
  using utils::growth::create_growth_factor;
  EXPECT_EQ(values(create_growth_factor(filings, "revenue")), std::vector<double>{(110.0 - 100.0) / 100.0});
  EXPECT_EQ(values(create_growth_factor(filings, "eps")), std::vector<double>{0.5});
  EXPECT_EQ(values(create_growth_factor(filings, "cost_and_expenses")), std::vector<double>{-0.2});
  // The snake case and camel case texts select the same figure, but the match is case sensitive:
  // "Revenue" and the empty text select nothing and give an empty series.
  EXPECT_EQ(values(create_growth_factor(filings, "costAndExpenses")), std::vector<double>{-0.2});
  EXPECT_TRUE(create_growth_factor(filings, "Revenue").empty());
  EXPECT_TRUE(create_growth_factor(filings, "").empty());
  const FactorSeries points = create_growth_factor(filings, "eps");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].date, 2.0);  // dated by the later filing's filing_date
}

TEST(FactorsDefaults, OmittedPeriodsTakeTheDefaults) {
  std::vector<OnChainDataPoint> flows;
  // Three net flow points on days 0, 30 and 61, each with value day + 1.
  for (double day : {0.0, 30.0, 61.0}) flows.push_back(OnChainDataPoint{day * kDay, "exchangeNetflow", day + 1.0});
  // Leaving out the period gives the same values as 30.0, and a period of 31.0 gives one point
  // more than that over these days.
  EXPECT_EQ(values(onchain::exchange_flow_momentum(flows)), values(onchain::exchange_flow_momentum(flows, 30.0)));
  EXPECT_EQ(onchain::exchange_flow_momentum(flows).size(), 1u);
  EXPECT_EQ(onchain::exchange_flow_momentum(flows, 31.0).size(), 2u);

  std::vector<PredictionMarketPoint> odds;
  // Four odds readings of market "m", 0.1 to 0.4, one time unit apart.
  for (int i = 0; i < 4; ++i) odds.push_back(PredictionMarketPoint{double(i), "m", 0.1 * (i + 1), 1.0});
  // Leaving out the lookback gives the same values as 1, and the largest uint32 lookback gives no
  // point.
  EXPECT_EQ(values(prediction::odds_momentum(odds)), values(prediction::odds_momentum(odds, 1u)));
  EXPECT_EQ(prediction::odds_momentum(odds, std::numeric_limits<std::uint32_t>::max()).size(), 0u);

  std::vector<FundamentalPoint> filings;
  // Twelve filings of A dated 0 to 11, with the rating cycling 1, 2, 3.
  for (int i = 0; i < 12; ++i) {
    FundamentalPointData d;
    d.eps = 1.0 + i;
    d.revenue = 10.0 + i;
    d.rating = 1.0 + (i % 3);
    filings.push_back(filing("A", double(i), double(i), d));
  }
  // The counts follow from the default windows: 4 filings for the eps average (9 points), 10 for
  // the positive count (3 points), and 5 filings dropped by each CAGR (7 points).
  EXPECT_EQ(growth::eps_avg(filings).size(), 12u - 4u + 1u);
  EXPECT_EQ(growth::eps_positive_count(filings).size(), 12u - 10u + 1u);
  EXPECT_EQ(growth::eps_growth_cagr(filings).size(), 12u - 5u);
  EXPECT_EQ(growth::revenue_growth_cagr(filings).size(), 12u - 5u);
  // The default rating window needs more than these 12 filings, while a window of 11 leaves
  // exactly one point.
  EXPECT_TRUE(expectations::analyst_rating_momentum(filings).empty());
  EXPECT_EQ(expectations::analyst_rating_momentum(filings, 11u).size(), 1u);
}

TEST(FactorsEntryPoints, EmptyInputsGiveEmptyResults) {
  const std::vector<FundamentalPoint> none;
  const std::vector<Bar> no_bars;
  EXPECT_TRUE(quality::return_on_equity(none).empty());
  EXPECT_TRUE(quality::debt_to_equity(none).empty());
  EXPECT_TRUE(value::price_to_book(none).empty());
  EXPECT_TRUE(value::price_to_free_cash_flow(none).empty());
  EXPECT_TRUE(growth::eps_growth_qo_q(none).empty());
  EXPECT_TRUE(value::price_to_earnings(none, no_bars).empty());
  FundamentalPointData d;
  d.eps = 2.0;
  // A filing with no bar to price it gives no price to earnings point.
  EXPECT_TRUE(value::price_to_earnings(std::vector{filing("A", 0.0, 0.0, d)}, no_bars).empty());
}

TEST(FactorsEntryPoints, PriceToEarningsUsesTheFirstBarAtOrAfter) {
  FundamentalPointData d;
  d.eps = 4.0;
  const std::vector<FundamentalPoint> filings = {filing("B", 0.0, 150.0, d), filing("A", 0.0, 100.0, d)};
  // The bars are not in time order. The fifth field is the price divided by eps: B, filed at 150,
  // takes the bar at 200 (not the one at 300), giving -20 / 4 = -5. A, filed at 100, takes the bar
  // at 100, giving 10 / 4 = 2.5.
  const std::vector<Bar> bars = {{300.0, 0, 0, 0, 30.0, 0}, {100.0, 0, 0, 0, 10.0, 0}, {200.0, 0, 0, 0, -20.0, 0}};
  const FactorSeries points = value::price_to_earnings(filings, bars);
  EXPECT_EQ(values(points), (std::vector<double>{-5.0, 2.5}));
  // The output follows the order of the filings, B before A, not the symbol order.
  EXPECT_EQ(symbols(points), (std::vector<std::string>{"B", "A"}));
}

TEST(FactorsGrouping, GroupsFollowFirstAppearance) {
  FundamentalPointData d;
  d.eps = 1.0;
  // B and A have two filings each and C has one.
  const std::vector<FundamentalPoint> filings = {filing("B", 0, 1, d), filing("A", 0, 1, d), filing("B", 0, 2, d),
                                                 filing("C", 0, 1, d), filing("A", 0, 2, d)};
  // Quarter-on-quarter growth needs two filings, so C drops out, and the groups keep the order in
  // which symbols first appear.
  EXPECT_EQ(symbols(growth::eps_growth_qo_q(filings)), (std::vector<std::string>{"B", "A"}));
  // This factor keeps the single-filing symbol C, still in first-appearance order.
  EXPECT_EQ(symbols(shareholder::dividend_positive_10_years(filings)), (std::vector<std::string>{"B", "A", "C"}));
}
