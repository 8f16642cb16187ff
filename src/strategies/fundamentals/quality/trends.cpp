// Operating leverage, margin expansion, EBITDA growth against peers and
// expense surprises. Each filing is judged from its own margin and cost
// levels: no filing is compared with another, and the period fields of the
// configurations are only read.
#include "strategies/fundamentals/growth/configs.hpp"
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::ebitda_or_operating_margin;
using detail::Figure;
using detail::FundamentalPointData;
using detail::margin;
using detail::per_filing;

// Operating leverage is judged from three checks on one filing. The first is a positive operating
// margin, the second is positive operating income, and the third is costs and expenses over
// revenue above min_operating_leverage. checklist weighs these three against min_criteria_met.
SignalSeries operating_leverage_trend_strategy(std::span<const FundamentalPoint> points,
                                               const OperatingLeverageConfig& config) {
  // The fields read below are dereferenced only on this resolved copy, never on config itself.
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(ratio(d.operating_income, d.revenue, true), 0.0), above(d.operating_income, 0.0),
                      above(ratio(d.cost_and_expenses, d.revenue, true), *cfg.min_operating_leverage)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries five_year_margin_expansion_strategy(std::span<const FundamentalPoint> points,
                                                 const MarginExpansionConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A net margin that cannot be formed counts 0 against the threshold.
    const Figure net_margin = margin(d.net_income, d);
    // For example, with a threshold of -0.05, a filing whose net margin cannot be formed still
    // passes the second check, since 0 > -0.05.
    return checklist({above(net_margin, 0.0), net_margin.value_or(0.0) > *cfg.margin_expansion_threshold,
                      above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries ebitda_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                   const EbitdaGrowthVsCompetitionConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The second check takes its figure from ebitda_or_operating_margin rather than from d.ebitda,
    // so its outcome is computed apart from the first check on EBITDA.
    return checklist({above(d.ebitda, 0.0), above(ebitda_or_operating_margin(d), *cfg.growth_premium),
                      above(margin(d.operating_income, d), 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries expense_surprise_detector_strategy(std::span<const FundamentalPoint> points,
                                                const ExpenseSurpriseConfig& config) {
  const auto cfg = resolved(config);
  // One threshold bounds both the operating and the net margin, and only the cash flow check uses
  // a fixed 0. It is read once, outside the per-filing lambda.
  const double threshold = *cfg.margin_expansion_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(margin(d.operating_income, d), threshold), above(margin(d.net_income, d), threshold),
                      above(d.operating_cash_flow, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
