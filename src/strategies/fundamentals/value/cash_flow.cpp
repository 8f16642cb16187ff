// Cash generation, return on capital against its cost, and cash position.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::Figure;
using detail::free_cash_flow_capex_optional;
using detail::FundamentalPointData;
using detail::per_filing;
using detail::positive_free_cash_flow;

// Example with the defaults 0.1 and 0.05: free cash flow 30, revenue 200 and market cap 1000 give
// a margin of 0.15, which passes, and a yield of 0.03, which fails. With positive free cash flow,
// two checks hold, which reaches the default minCriteriaMet of 2.
SignalSeries free_cash_flow_analysis_strategy(std::span<const FundamentalPoint> points,
                                              const FreeCashFlowAnalysisConfig& config) {
  const auto cfg = resolved(config);
  const double margin_threshold = *cfg.fcf_margin_threshold;
  const double yield_threshold = *cfg.fcf_yield_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // One free cash flow value feeds both ratio checks. The third check goes through
    // positive_free_cash_flow instead.
    const Figure fcf = free_cash_flow_capex_optional(d);
    return checklist({above(ratio(fcf, d.revenue, true), margin_threshold),
                      above(ratio(fcf, d.market_cap, true), yield_threshold), positive_free_cash_flow(d)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries wacc_vs_roic_spread_strategy(std::span<const FundamentalPoint> points,
                                          const WaccVsRoicSpreadConfig& config) {
  const auto cfg = resolved(config);
  const double min_return = *cfg.min_roic;
  const double min_spread = *cfg.min_spread;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The return measured here is net income over shareholders' equity.
    const Figure ret = ratio(d.net_income, d.shareholders_equity);
    // Without a return, no criterion is offered, so the filing meets none of them whatever
    // min_criteria_met is.
    if (!ret) return checklist({}, *cfg.min_criteria_met);
    // Cost of capital: interest over debt plus equity, or 0 where that sum is
    // missing or not positive; undefined without interest expense.
    Figure cost;
    if (d.interest_expense) {
      cost = 0.0;
      if (d.total_debt && d.shareholders_equity) {
        const double capital = *d.total_debt + *d.shareholders_equity;
        if (capital > 0.0) cost = *d.interest_expense / capital;
      }
    }
    // Example: net income 120, equity 600, interest 50 and debt 400 give ret 0.2, capital 1000 and
    // cost 0.05. All three checks hold against the defaults 0.1 and 0.05 (0.2 > 0.1, 0.2 > 0.05,
    // 0.15 > 0.05). With no interest expense, cost is empty and only the first check can hold.
    return checklist({*ret > min_return, cost && *ret > *cost, cost && *ret - *cost > min_spread},
                     *cfg.min_criteria_met);
  });
}

SignalSeries cash_burn_runway_strategy(std::span<const FundamentalPoint> points, const CashBurnRunwayConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A positive cash balance meets all three criteria at once.
    const bool cash = above(d.cash_and_equivalents, 0.0);
    // The three entries are one value, so either all three hold or none do. With the default
    // minCriteriaMet of 2, a positive balance passes, and a setting above 3 can never be met.
    return checklist({cash, cash, cash}, min_met);
  });
}

}  // namespace strategies_core::fundamentals::value
