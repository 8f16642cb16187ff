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

struct BenjaminGrahamStrategy : Fundamental {
  static constexpr auto run = &benjamin_graham_strategy;
  static constexpr std::string_view function = "benjamin_graham_strategy";
  static constexpr std::string_view id = "benjamin-graham-deep-value";
  static constexpr std::string_view name = "Benjamin Graham Deep Value";
  static constexpr std::string_view description = "Implements the Benjamin Graham Deep Value checklist";
  using Published = InvestorChecklistDefaults;
};
const FundamentalDescriptor& benjamin_graham_strategy_declaration() { return describe<BenjaminGrahamStrategy>(); }

SignalSeries benjamin_graham_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const bool eps_positive = above(d.eps, 0.0);
    return checklist({below(ratio(d.market_cap, d.net_income), 15.0),
                      below(ratio(d.market_cap, d.shareholders_equity, true), 1.5),
                      above(ratio(d.current_assets, d.current_liabilities), 2.0),
                      below(ratio(d.total_liabilities, d.shareholders_equity), 0.5),
                      eps_positive, eps_positive,  // positive earnings count two points
                      positive_working_capital(d), above(d.dividends_per_share, 0.0)},
                     min_met);
  });
}

struct BillMillerStrategy : Fundamental {
  static constexpr auto run = &bill_miller_strategy;
  static constexpr std::string_view function = "bill_miller_strategy";
  static constexpr std::string_view id = "bill-miller-contrarian-growth";
  static constexpr std::string_view name = "Bill Miller Contrarian Growth";
  static constexpr std::string_view description = "Implements the Bill Miller Contrarian Growth checklist";
  using Published = InvestorChecklistDefaults;
};
const FundamentalDescriptor& bill_miller_strategy_declaration() { return describe<BillMillerStrategy>(); }

SignalSeries bill_miller_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const bool revenue_above_costs =
        d.revenue && d.cost_and_expenses && *d.revenue > 0.0 && *d.revenue > *d.cost_and_expenses;
    return checklist({below(ratio(d.market_cap, d.net_income), 20.0), above(d.revenue, 0.0), revenue_above_costs,
                      above(ratio(free_cash_flow_capex_optional(d), d.market_cap, true), 0.0),
                      above(ratio(d.net_income, d.shareholders_equity), 0.15),
                      above(ratio(d.operating_income, d.total_debt, true), 3.0), above(d.market_cap, 500'000'000.0),
                      below(ratio(d.market_cap, d.revenue, true), 3.0)},
                     min_met);
  });
}

struct JohnTempletonStrategy : Fundamental {
  static constexpr auto run = &john_templeton_strategy;
  static constexpr std::string_view function = "john_templeton_strategy";
  static constexpr std::string_view id = "john-templeton-value";
  static constexpr std::string_view name = "John Templeton Global Value";
  static constexpr std::string_view description = "Implements the John Templeton Global Value checklist";
  using Published = InvestorChecklistDefaults;
};
const FundamentalDescriptor& john_templeton_strategy_declaration() { return describe<JohnTempletonStrategy>(); }

SignalSeries john_templeton_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({below(ratio(d.market_cap, d.net_income), 15.0),
                      below(ratio(d.market_cap, d.shareholders_equity, true), 2.0),
                      above(ratio(d.current_assets, d.current_liabilities), 1.5),
                      below(ratio(d.total_liabilities, d.shareholders_equity), 0.6),
                      above(ratio(d.net_income, d.shareholders_equity), 0.1), above(d.eps, 0.0),
                      positive_free_cash_flow(d), above(ratio(d.operating_cash_flow, d.dividends_paid, true), 2.0)},
                     min_met);
  });
}

struct WalterSchlossStrategy : Fundamental {
  static constexpr auto run = &walter_schloss_strategy;
  static constexpr std::string_view function = "walter_schloss_strategy";
  static constexpr std::string_view id = "walter-schloss-asset-based-value";
  static constexpr std::string_view name = "Walter Schloss Asset-Based Value";
  static constexpr std::string_view description = "Implements the Walter Schloss Asset-Based Value checklist";
  using Published = InvestorChecklistDefaults;
};
const FundamentalDescriptor& walter_schloss_strategy_declaration() { return describe<WalterSchlossStrategy>(); }

SignalSeries walter_schloss_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config) {
  const std::uint32_t min_met = *resolved(config).min_criteria_met;
  return per_filing(points, [&](const FundamentalPointData& d) {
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
