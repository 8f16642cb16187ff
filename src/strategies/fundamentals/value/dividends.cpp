// Dividend coverage and capital return checklists.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::FundamentalPointData;
using detail::per_filing;

// Scores three points per filing and signals when at least min_criteria_met of them hold. Every
// threshold comes from resolved(config), whose optional fields are dereferenced without a check,
// so resolved must fill each one.
SignalSeries ocf_coverage_dividends_strategy(std::span<const FundamentalPoint> points,
                                             const OcfCoverageDividendsConfig& config) {
  const auto cfg = resolved(config);
  const double min_coverage = *cfg.min_coverage_ratio;
  const double min_yield = *cfg.dividend_yield_threshold;
  // Coverage is operating cash flow over dividends paid: 300 against 100 gives 3.0. With dividends
  // of zero or below, the flagged ratio has no positive divisor and stays empty, so that filing
  // loses both the coverage point and the paid point.
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Dividends count as paid only when positive.
    return checklist({above(ratio(d.operating_cash_flow, d.dividends_paid, true), min_coverage),
                      above(d.dividend_yield, min_yield), above(d.dividends_paid, 0.0)},
                     *cfg.min_criteria_met);
  });
}

// Payout is dividends over net income: 40 paid on 100 earned gives 0.4, which passes when
// max_payout_ratio is above 0.4. A loss or zero income leaves the flagged ratio empty, so only the
// yield and EPS points can score.
SignalSeries return_of_capital_vs_growth_strategy(std::span<const FundamentalPoint> points,
                                                  const ReturnOfCapitalVsGrowthConfig& config) {
  const auto cfg = resolved(config);
  const double max_payout = *cfg.max_payout_ratio;
  const double min_yield = *cfg.min_dividend_yield;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Dividends are taken with their sign: zero or negative gives a payout of 0 or below.
    return checklist({below(ratio(d.dividends_paid, d.net_income, true), max_payout),
                      above(d.dividend_yield, min_yield), above(d.eps, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::value
