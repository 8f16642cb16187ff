// Module functions of the quality strategies: each reads its record list and
// configuration through the fundamental strategy road and runs its rule.
#include <span>

#include "python/families.hpp"
#include "python/fundamental_road.hpp"
#include "strategies/fundamentals/quality/quality.hpp"

namespace velmora::families {
namespace {

namespace sq = strategies_core::fundamentals::quality;
using fundamentals::factor_screen;
using fundamentals::filing_screen;

}  // namespace

std::span<const Binding> quality_strategies() {
  static const Binding table[] = {
      bind<"quality_strategy(factors, config=None)", &factor_screen<&sq::quality_strategy>>(),
      bind<"capex_discipline_strategy(points, config=None)", &filing_screen<&sq::capex_discipline_strategy>>(),
      bind<"cash_conversion_cycle_analysis_strategy(points, config=None)",
           &filing_screen<&sq::cash_conversion_cycle_analysis_strategy>>(),
      bind<"cash_conversion_cycle_check_strategy(points, config=None)",
           &filing_screen<&sq::cash_conversion_cycle_check_strategy>>(),
      bind<"charlie_munger_strategy(points, config=None)", &filing_screen<&sq::charlie_munger_strategy>>(),
      bind<"philip_fisher_strategy(points, config=None)", &filing_screen<&sq::philip_fisher_strategy>>(),
      bind<"dupont_roe_strategy(points, config=None)", &filing_screen<&sq::dupont_roe_strategy>>(),
      bind<"return_on_capital_strategy(points, config=None)", &filing_screen<&sq::return_on_capital_strategy>>(),
      bind<"operating_margin_strategy(points, config=None)", &filing_screen<&sq::operating_margin_strategy>>(),
      bind<"earnings_quality_analysis_strategy(points, config=None)",
           &filing_screen<&sq::earnings_quality_analysis_strategy>>(),
      bind<"ebitda_margin_strategy(points, config=None)", &filing_screen<&sq::ebitda_margin_strategy>>(),
      bind<"gross_profit_analysis_strategy(points, config=None)",
           &filing_screen<&sq::gross_profit_analysis_strategy>>(),
      bind<"operating_cashflow_analysis_strategy(points, config=None)",
           &filing_screen<&sq::operating_cashflow_analysis_strategy>>(),
      bind<"operating_leverage_trend_strategy(points, config=None)",
           &filing_screen<&sq::operating_leverage_trend_strategy>>(),
      bind<"five_year_margin_expansion_strategy(points, config=None)",
           &filing_screen<&sq::five_year_margin_expansion_strategy>>(),
      bind<"ebitda_growth_vs_competition_strategy(points, config=None)",
           &filing_screen<&sq::ebitda_growth_vs_competition_strategy>>(),
      bind<"eps_vs_fcf_divergence_strategy(points, config=None)",
           &filing_screen<&sq::eps_vs_fcf_divergence_strategy>>(),
      bind<"expense_surprise_detector_strategy(points, config=None)",
           &filing_screen<&sq::expense_surprise_detector_strategy>>(),
      bind<"revenue_assets_efficiency_strategy(points, config=None)",
           &filing_screen<&sq::revenue_assets_efficiency_strategy>>(),
      bind<"revenue_diversification_proxy_strategy(points, config=None)",
           &filing_screen<&sq::revenue_diversification_proxy_strategy>>(),
      bind<"revenue_per_employee_strategy(points, config=None)", &filing_screen<&sq::revenue_per_employee_strategy>>(),
      bind<"rnd_intensity_tracker_strategy(points, config=None)",
           &filing_screen<&sq::rnd_intensity_tracker_strategy>>(),
      bind<"roic_durability_sweep_strategy(points, config=None)",
           &filing_screen<&sq::roic_durability_sweep_strategy>>(),
      bind<"working_capital_efficiency_strategy(points, config=None)",
           &filing_screen<&sq::working_capital_efficiency_strategy>>(),
  };
  return table;
}

}  // namespace velmora::families
