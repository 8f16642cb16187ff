// Investor value checklists: eight points per filing at most; a filing
// signals when its points reach `minCriteriaMet`. A criterion whose figures
// are not all present scores nothing.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::free_cash_flow_capex_optional;
using detail::FundamentalPointData;
using detail::per_filing;
using detail::positive_free_cash_flow;
using detail::positive_working_capital;

// Thresholds are fixed in the code. Configuration supplies only min_criteria_met, which is read
// once before the per-filing lambda.
SignalSeries benjamin_graham_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const bool eps_positive = above(d.eps, 0.0);
    // P/E carries no positive-divisor flag, so a loss still passes the under-15 point: market cap
    // 100 on net income -5 gives -20. A filing with positive EPS, positive working capital and
    // dividends already holds four of the eight points.
    return checklist({below(ratio(d.market_cap, d.net_income), 15.0),
                      below(ratio(d.market_cap, d.shareholders_equity, true), 1.5),
                      above(ratio(d.current_assets, d.current_liabilities), 2.0),
                      below(ratio(d.total_liabilities, d.shareholders_equity), 0.5),
                      eps_positive, eps_positive,  // positive earnings count two points
                      positive_working_capital(d), above(d.dividends_per_share, 0.0)},
                     min_met);
  });
}

SignalSeries bill_miller_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Needs both figures present, positive revenue, and revenue strictly above cost and expenses.
    // Revenue 120 against costs 100 passes; 100 against 100 fails.
    const bool revenue_above_costs =
        d.revenue && d.cost_and_expenses && *d.revenue > 0.0 && *d.revenue > *d.cost_and_expenses;
    // Operating income over total debt is flagged, so a filing with no debt loses that point. The
    // FCF-yield point likewise needs a positive market cap.
    return checklist({below(ratio(d.market_cap, d.net_income), 20.0), above(d.revenue, 0.0), revenue_above_costs,
                      above(ratio(free_cash_flow_capex_optional(d), d.market_cap, true), 0.0),
                      above(ratio(d.net_income, d.shareholders_equity), 0.15),
                      above(ratio(d.operating_income, d.total_debt, true), 3.0), above(d.market_cap, 500'000'000.0),
                      below(ratio(d.market_cap, d.revenue, true), 3.0)},
                     min_met);
  });
}

SignalSeries john_templeton_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Dividend coverage needs dividends above zero, so a filing that pays none can reach at most
    // seven of the eight points.
    return checklist({below(ratio(d.market_cap, d.net_income), 15.0),
                      below(ratio(d.market_cap, d.shareholders_equity, true), 2.0),
                      above(ratio(d.current_assets, d.current_liabilities), 1.5),
                      below(ratio(d.total_liabilities, d.shareholders_equity), 0.6),
                      above(ratio(d.net_income, d.shareholders_equity), 0.1), above(d.eps, 0.0),
                      positive_free_cash_flow(d), above(ratio(d.operating_cash_flow, d.dividends_paid, true), 2.0)},
                     min_met);
  });
}

SignalSeries walter_schloss_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Book value per share counts only with positive shares outstanding. Cash over market cap must
    // exceed 0.1, so cash of 150 on a market cap of 1,000 passes.
    return checklist({below(d.market_cap, 1'000'000'000.0),
                      below(ratio(d.market_cap, d.shareholders_equity, true), 1.0),
                      below(ratio(d.total_liabilities, d.shareholders_equity), 0.3),
                      above(ratio(d.shareholders_equity, d.shares_outstanding, true), 0.0), above(d.eps, 0.0),
                      above(ratio(d.shareholders_equity, d.total_assets, true), 0.8),
                      above(ratio(d.current_assets, d.current_liabilities), 2.0),
                      above(ratio(d.cash_and_equivalents, d.market_cap, true), 0.1)},
                     min_met);
  });
}

}  // namespace strategies_core::fundamentals::value
