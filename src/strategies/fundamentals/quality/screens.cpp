// The return-on-equity screen over factor values, and the two eight-point
// investor checklists over filings.
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::below;
using detail::Figure;
using detail::free_cash_flow;
using detail::FundamentalPointData;
using detail::gross_margin;
using detail::invested_capital;
using detail::margin;
using detail::per_filing;
using detail::working_capital;

SignalSeries quality_strategy(std::span<const FactorPoint> factors, const QualityConfig& config) {
  // The threshold is resolved once, before the loop, rather than once per factor.
  const double threshold = *resolved(config).roe_threshold;
  SignalSeries out;
  out.reserve(factors.size());
  // The test is strictly greater, so a value equal to the threshold gives 0. The output has one
  // entry per factor, in input order, and is empty for empty input.
  for (const FactorPoint& f : factors) out.push_back(f.value > threshold ? 1 : 0);
  return out;
}

SignalSeries charlie_munger_strategy(std::span<const FundamentalPoint> points, const QualityChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Net debt is total debt less cash, with cash counting 0 when absent. Debt 500 with cash 200
    // gives 300, and 300 over EBITDA 150 is 2.0, under the 3.0 cap.
    const Figure net_debt =
        d.total_debt ? Figure(*d.total_debt - d.cash_and_equivalents.value_or(0.0)) : std::nullopt;
    // Every threshold is fixed here. The P/E test divides market cap by net income, so market cap
    // 2000 on net income 100 gives 20, under 25.
    return checklist({above(ratio(d.operating_income, invested_capital(d)), 0.2),
                      above(margin(d.operating_income, d), 0.15), above(margin(free_cash_flow(d), d), 0.1),
                      below(ratio(net_debt, d.ebitda), 3.0), below(ratio(d.market_cap, d.net_income), 25.0),
                      above(d.asset_turnover, 0.7), above(ratio(d.operating_income, d.interest_expense), 10.0),
                      above(d.revenue, 0.0)},
                     min_met);
  });
}

SignalSeries philip_fisher_strategy(std::span<const FundamentalPoint> points, const QualityChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Revenue over working capital must exceed 4: revenue 500 with working capital 100 gives 5,
    // which passes.
    return checklist({above(d.revenue, 0.0), above(margin(d.research_and_development_expenses, d), 0.03),
                      above(gross_margin(d), 0.3), above(margin(d.operating_income, d), 0.0),
                      above(ratio(d.revenue, working_capital(d), true), 4.0),
                      above(ratio(d.net_income, d.total_assets), 0.08),
                      above(ratio(free_cash_flow(d), d.shares_outstanding), 0.0), above(d.asset_turnover, 0.5)},
                     min_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
