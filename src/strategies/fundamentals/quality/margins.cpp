// Margin levels and earnings quality: operating, EBITDA, gross and
// operating-cash-flow margins, the Sloan ratio with cash-flow coverage, and
// earnings per share against free cash flow per share.
#include <cmath>

#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::below;
using detail::ebitda_or_operating_margin;
using detail::Figure;
using detail::free_cash_flow;
using detail::FundamentalPointData;
using detail::gross_margin;
using detail::margin;
using detail::per_filing;

SignalSeries operating_margin_strategy(std::span<const FundamentalPoint> points,
                                       const MarginChecklistConfig& config) {
  // `resolved` fills unset fields with their defaults, which is what lets the lambda dereference
  // every `cfg` field without checking it.
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // There are four criteria: operating margin above the configured threshold, then positive
    // revenue, operating income and operating cash flow. Operating income 30 on revenue 200 gives
    // a margin of 0.15, which passes a threshold of 0.1.
    return checklist({above(margin(d.operating_income, d), *cfg.margin_threshold), above(d.revenue, 0.0),
                      above(d.operating_income, 0.0), above(d.operating_cash_flow, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries earnings_quality_analysis_strategy(std::span<const FundamentalPoint> points,
                                                const EarningsQualityConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Accruals: the gap between earnings and operating cash flow, either way.
    const Figure accruals = d.net_income && d.operating_cash_flow
                                ? Figure(std::fabs(*d.net_income - *d.operating_cash_flow))
                                : std::nullopt;
    const bool earning = above(d.net_income, 0.0);
    // Net income 120 against operating cash flow 100, with total assets 1000, gives accruals of 20
    // and a Sloan ratio of 0.02 for the first test, and a coverage of 100/120, about 0.83, for the
    // second.
    return checklist({below(ratio(accruals, d.total_assets, true), *cfg.sloan_max_ratio),
                      above(ratio(d.operating_cash_flow, d.net_income, true), *cfg.cash_flow_coverage),
                      earning && above(d.eps, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries ebitda_margin_strategy(std::span<const FundamentalPoint> points, const EbitdaMarginConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The free-cash-flow margin floor of 0.1 is fixed here, not configured. The last test needs
    // both EBITDA and capital expenditure present and compares their raw values.
    return checklist({above(d.ebitda, 0.0), above(ebitda_or_operating_margin(d), *cfg.margin_threshold),
                      above(margin(free_cash_flow(d), d), 0.1),
                      d.ebitda && d.capital_expenditure && *d.ebitda > *d.capital_expenditure},
                     *cfg.min_criteria_met);
  });
}

SignalSeries gross_profit_analysis_strategy(std::span<const FundamentalPoint> points,
                                            const GrossProfitConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Revenue above its cost, each counting 0 when absent.
    const bool covers_cost = d.revenue.value_or(0.0) > d.cost_of_revenue.value_or(0.0);
    return checklist({above(gross_margin(d), *cfg.margin_threshold), covers_cost, above(d.gross_profit, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries operating_cashflow_analysis_strategy(std::span<const FundamentalPoint> points,
                                                  const OcfAnalysisConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A positive operating cash flow scores two points.
    const bool positive = above(d.operating_cash_flow, 0.0);
    // Because `positive` appears twice, a filing with positive operating cash flow but a margin
    // under the threshold still meets two of the three criteria.
    return checklist({positive, above(ratio(d.operating_cash_flow, d.revenue, true), *cfg.ocf_margin_threshold),
                      positive},
                     *cfg.min_criteria_met);
  });
}

SignalSeries eps_vs_fcf_divergence_strategy(std::span<const FundamentalPoint> points,
                                            const EpsVsFcfDivergenceConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Free cash flow per share; a filing without it scores nothing.
    const Figure per_share = ratio(free_cash_flow(d), d.shares_outstanding);
    // An empty list meets no criteria.
    if (!per_share) return checklist({}, *cfg.min_criteria_met);
    const double f = *per_share;
    // `above(d.eps, 0.0)` is checked first, so `*d.eps` is present and nonzero before the
    // division. EPS 2.0 with free cash flow per share 1.8 gives a divergence of 0.1.
    const bool aligned = above(d.eps, 0.0) && std::fabs(*d.eps - f) / *d.eps < *cfg.max_divergence;
    // The third test asks for free cash flow per share strictly above EPS; with EPS absent it
    // fails.
    return checklist({aligned, f > *cfg.fcf_threshold, d.eps && f > *d.eps}, *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
