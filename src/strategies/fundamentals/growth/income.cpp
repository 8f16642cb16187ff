// Balance-sheet strength, dividend and REIT screens.
#include "strategies/fundamentals/growth/growth.hpp"
#include "strategies/fundamentals/growth/rules.hpp"

namespace strategies_core::fundamentals {

using namespace growth::detail;

namespace solvency {

SignalSeries solvency_strategy(std::span<const FundamentalPoint> points, const SolvencyConfig& config) {
  const auto cfg = resolved(config);
  const double max_leverage = *cfg.max_debt_to_assets;
  const double min_cover = *cfg.min_interest_coverage;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Both ratios keep the signs of their figures.
    return below(ratio(d.total_liabilities, d.total_assets), max_leverage) &&
           above(ratio(d.operating_income, d.interest_expense), min_cover);
  });
}

}  // namespace solvency

namespace shareholder {

SignalSeries dividend_strategy(std::span<const FundamentalPoint> points, const DividendConfig& config) {
  const auto cfg = resolved(config);
  const double max_payout = *cfg.payout_ratio_max;
  const double min_yield = *cfg.min_shareholder_yield;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const bool payout = below(ratio(d.dividends_per_share, d.eps, true), max_payout);
    bool yield = false;
    if (d.dividends_per_share && d.market_cap && d.shares_outstanding && *d.market_cap > 0.0 &&
        *d.shares_outstanding > 0.0) {
      yield = (*d.dividends_per_share * *d.shares_outstanding) / *d.market_cap > min_yield;
    }
    return payout && yield;
  });
}

SignalSeries dividend_growth_consistency_strategy(std::span<const FundamentalPoint> points,
                                                  const DividendGrowthConsistencyConfig& config) {
  const auto cfg = resolved(config);
  const double floor = *cfg.min_avg_growth_rate;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Either horizon suffices for each growth criterion.
    return checklist({above(d.dividend_growth_5y, 0.0) || above(d.dividend_growth_3y, 0.0),
                      above(d.dividend_growth_5y, floor) || above(d.dividend_growth_3y, floor),
                      above(d.dividends_per_share, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace shareholder

namespace reit {

SignalSeries high_yield_reit_strategy(std::span<const FundamentalPoint> points, const HighYieldReitConfig& config) {
  const auto cfg = resolved(config);
  const double max_price_to_affo = *cfg.price_to_affo_threshold;
  const double min_yield = *cfg.min_dividend_yield;
  const double max_payout = *cfg.max_affo_payout_ratio;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The price per share is divided without a guard: a zero or negative
    // share count gives an infinite or negative ratio, and NaN fails.
    bool valuation = false;
    if (d.affo_per_share && *d.affo_per_share != 0.0 && d.market_cap && d.shares_outstanding) {
      valuation = (*d.market_cap / *d.shares_outstanding) / *d.affo_per_share < max_price_to_affo;
    }
    // The growth floor is a fixed 0, inclusive.
    const bool growing = d.dividend_growth_3y.has_value() && *d.dividend_growth_3y >= 0.0;
    return valuation && above(d.dividend_yield, min_yield) && below(d.payout_ratio_ffo, max_payout) && growing;
  });
}

}  // namespace reit

}  // namespace strategies_core::fundamentals
