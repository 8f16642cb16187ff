// Enterprise-value multiples. Each is a three-point checklist: the multiple
// below its threshold, a supporting test, and the multiple strictly between 0
// and the threshold; a multiple exists only over a positive divisor.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::Figure;
using detail::free_cash_flow_capex_optional;
using detail::FundamentalPointData;
using detail::inside;
using detail::per_filing;
using detail::revenue_clears_costs;

// Point two is a margin rather than a second multiple. With EBITDA missing, the multiple is empty,
// and only the margin, taken from operating income, can score.
SignalSeries ev_ebitda_fair_value_strategy(std::span<const FundamentalPoint> points,
                                           const EvEbitdaFairValueConfig& config) {
  const auto cfg = resolved(config);
  const double threshold = *cfg.ev_ebitda_threshold;
  const double margin_threshold = *cfg.ebitda_margin_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // EV 1,000 over EBITDA 125 gives 8, which passes both multiple points against a threshold of
    // 10. EBITDA of zero or below empties it and fails both.
    const Figure multiple = ratio(d.enterprise_value, d.ebitda, true);
    // The margin falls back to operating income only when EBITDA is absent.
    const Figure margin = ratio(d.ebitda ? d.ebitda : d.operating_income, d.revenue);
    return checklist({below(multiple, threshold), above(margin, margin_threshold), inside(multiple, threshold)},
                     *cfg.min_criteria_met);
  });
}

// Unlike the other multiples here, the supporting point tests the free cash flow figure itself
// against fcf_threshold. The band is the fixed range from 0 to max_ev_fcf taken from config.
SignalSeries ev_fcf_10yr_band_strategy(std::span<const FundamentalPoint> points, const EvFcf10yrBandConfig& config) {
  const auto cfg = resolved(config);
  const double max_multiple = *cfg.max_ev_fcf;
  const double fcf_threshold = *cfg.fcf_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure fcf = free_cash_flow_capex_optional(d);
    // Free cash flow of zero or below leaves the multiple empty. Only the fcf_threshold point can
    // then score, and only if that threshold lies below the figure.
    const Figure multiple = ratio(d.enterprise_value, fcf, true);
    return checklist({below(multiple, max_multiple), above(fcf, fcf_threshold), inside(multiple, max_multiple)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries ev_revenue_multiples_strategy(std::span<const FundamentalPoint> points,
                                           const EvRevenueMultiplesConfig& config) {
  const auto cfg = resolved(config);
  const double threshold = *cfg.ev_revenue_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // EV 600 over revenue 200 gives 3. Revenue of zero or below empties the multiple, and the
    // revenue point fails as well, so such a filing scores nothing.
    const Figure multiple = ratio(d.enterprise_value, d.revenue, true);
    return checklist({below(multiple, threshold), above(d.revenue, 0.0), inside(multiple, threshold)},
                     *cfg.min_criteria_met);
  });
}

// Computes the same EV-over-revenue multiple as ev_revenue_multiples_strategy. Only the middle
// point differs: it uses the same cost factor as the price/sales checklist.
SignalSeries ev_sales_fair_value_strategy(std::span<const FundamentalPoint> points,
                                          const EvSalesFairValueConfig& config) {
  const auto cfg = resolved(config);
  const double threshold = *cfg.ev_sales_threshold;
  const double cost_factor = 1.0 + *cfg.sales_growth_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure multiple = ratio(d.enterprise_value, d.revenue, true);
    return checklist({below(multiple, threshold), revenue_clears_costs(d, cost_factor), inside(multiple, threshold)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::value
