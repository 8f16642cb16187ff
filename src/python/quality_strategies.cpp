// Module functions of the quality strategies: each reads its record list and
// configuration through the fundamental strategy road and runs its rule.
#include <span>

#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/fundamental_road.hpp"
#include "strategies/fundamentals/quality/quality.hpp"

namespace velmora::families {
namespace {

namespace sq = strategies_core::fundamentals::quality;
using fundamentals::factor_screen;
using fundamentals::filing_screen;

}  // namespace

std::span<const Binding> quality_strategies() {
  return order::table<order::Family::quality_strategies,
      order::Row<"quality_strategy(factors, config=None)", &factor_screen<&sq::quality_strategy>>,
      order::Row<"capex_discipline_strategy(points, config=None)", &filing_screen<&sq::capex_discipline_strategy>>,
      order::Row<"cash_conversion_cycle_analysis_strategy(points, config=None)",
                  &filing_screen<&sq::cash_conversion_cycle_analysis_strategy>>,
      order::Row<"cash_conversion_cycle_check_strategy(points, config=None)",
                  &filing_screen<&sq::cash_conversion_cycle_check_strategy>>,
      order::Row<"charlie_munger_strategy(points, config=None)", &filing_screen<&sq::charlie_munger_strategy>>,
      order::Row<"philip_fisher_strategy(points, config=None)", &filing_screen<&sq::philip_fisher_strategy>>,
      order::Row<"dupont_roe_strategy(points, config=None)", &filing_screen<&sq::dupont_roe_strategy>>,
      order::Row<"return_on_capital_strategy(points, config=None)", &filing_screen<&sq::return_on_capital_strategy>>,
      order::Row<"operating_margin_strategy(points, config=None)", &filing_screen<&sq::operating_margin_strategy>>,
      order::Row<"earnings_quality_analysis_strategy(points, config=None)",
                  &filing_screen<&sq::earnings_quality_analysis_strategy>>,
      order::Row<"ebitda_margin_strategy(points, config=None)", &filing_screen<&sq::ebitda_margin_strategy>>,
      order::Row<"gross_profit_analysis_strategy(points, config=None)",
                  &filing_screen<&sq::gross_profit_analysis_strategy>>,
      order::Row<"operating_cashflow_analysis_strategy(points, config=None)",
                  &filing_screen<&sq::operating_cashflow_analysis_strategy>>,
      order::Row<"operating_leverage_trend_strategy(points, config=None)",
                  &filing_screen<&sq::operating_leverage_trend_strategy>>,
      order::Row<"five_year_margin_expansion_strategy(points, config=None)",
                  &filing_screen<&sq::five_year_margin_expansion_strategy>>,
      order::Row<"ebitda_growth_vs_competition_strategy(points, config=None)",
                  &filing_screen<&sq::ebitda_growth_vs_competition_strategy>>,
      order::Row<"eps_vs_fcf_divergence_strategy(points, config=None)",
                  &filing_screen<&sq::eps_vs_fcf_divergence_strategy>>,
      order::Row<"expense_surprise_detector_strategy(points, config=None)",
                  &filing_screen<&sq::expense_surprise_detector_strategy>>,
      order::Row<"revenue_assets_efficiency_strategy(points, config=None)",
                  &filing_screen<&sq::revenue_assets_efficiency_strategy>>,
      order::Row<"revenue_diversification_proxy_strategy(points, config=None)",
                  &filing_screen<&sq::revenue_diversification_proxy_strategy>>,
      order::Row<"revenue_per_employee_strategy(points, config=None)",
                 &filing_screen<&sq::revenue_per_employee_strategy>>,
      order::Row<"rnd_intensity_tracker_strategy(points, config=None)",
                  &filing_screen<&sq::rnd_intensity_tracker_strategy>>,
      order::Row<"roic_durability_sweep_strategy(points, config=None)",
                  &filing_screen<&sq::roic_durability_sweep_strategy>>,
      order::Row<"working_capital_efficiency_strategy(points, config=None)",
                  &filing_screen<&sq::working_capital_efficiency_strategy>>>();
}

}  // namespace velmora::families
