// Capital spending, cash conversion and working capital. The cash
// conversion measure of a filing is operating cash flow over a nonzero
// revenue.
#include <cstddef>

#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::below;
using detail::Figure;
using detail::FundamentalPointData;
using detail::margin;
using detail::per_filing;
using detail::working_capital;

namespace {

Figure cash_conversion(const FundamentalPointData& d) { return margin(d.operating_cash_flow, d); }

}  // namespace

SignalSeries capex_discipline_strategy(std::span<const FundamentalPoint> points,
                                       const CapexDisciplineConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Capital expenditure keeps its sign: a negative one passes the first
    // criterion and fails the second.
    const Figure& capex = d.capital_expenditure;
    return checklist({below(ratio(capex, d.revenue, true), *cfg.max_capex_to_revenue),
                      above(ratio(d.net_income, capex, true), *cfg.capex_efficiency_threshold),
                      capex && above(d.operating_cash_flow, *capex)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries cash_conversion_cycle_analysis_strategy(std::span<const FundamentalPoint> points,
                                                     const CccAnalysisConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({below(cash_conversion(d), *cfg.ccc_threshold), above(d.asset_turnover, 6.0),
                      above(d.operating_cash_flow, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries cash_conversion_cycle_check_strategy(std::span<const FundamentalPoint> points,
                                                  const CccCheckConfig& config) {
  const auto cfg = resolved(config);
  SignalSeries out;
  out.reserve(points.size());
  // The previous filing is the one before in the list, whatever its company
  // or date; the first filing has none.
  Figure previous;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Figure current = cash_conversion(points[i].data);
    const bool improved = previous && current && *previous - *current > *cfg.min_improvement;
    out.push_back(checklist({below(current, *cfg.max_cash_conversion_cycle), improved, above(current, 0.0)},
                            *cfg.min_criteria_met));
    previous = current;
  }
  return out;
}

SignalSeries working_capital_efficiency_strategy(std::span<const FundamentalPoint> points,
                                                 const WorkingCapitalEfficiencyConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure capital = working_capital(d);
    // Turnover needs a positive working capital, whatever its threshold.
    return checklist({above(ratio(d.current_assets, d.current_liabilities), *cfg.current_ratio_threshold),
                      above(capital, *cfg.working_capital_threshold),
                      above(ratio(d.revenue, capital, true), *cfg.turnover_threshold)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
