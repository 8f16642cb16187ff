// Registration rows of the quality strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace quality {
DescriptorAccessor capex_discipline_strategy_declaration;
DescriptorAccessor cash_conversion_cycle_analysis_strategy_declaration;
DescriptorAccessor cash_conversion_cycle_check_strategy_declaration;
DescriptorAccessor charlie_munger_strategy_declaration;
DescriptorAccessor dupont_roe_strategy_declaration;
DescriptorAccessor earnings_quality_analysis_strategy_declaration;
DescriptorAccessor ebitda_growth_vs_competition_strategy_declaration;
DescriptorAccessor ebitda_margin_strategy_declaration;
DescriptorAccessor eps_vs_fcf_divergence_strategy_declaration;
DescriptorAccessor expense_surprise_detector_strategy_declaration;
DescriptorAccessor five_year_margin_expansion_strategy_declaration;
DescriptorAccessor gross_profit_analysis_strategy_declaration;
DescriptorAccessor operating_cashflow_analysis_strategy_declaration;
DescriptorAccessor operating_leverage_trend_strategy_declaration;
DescriptorAccessor operating_margin_strategy_declaration;
DescriptorAccessor philip_fisher_strategy_declaration;
DescriptorAccessor quality_strategy_declaration;
DescriptorAccessor return_on_capital_strategy_declaration;
DescriptorAccessor revenue_assets_efficiency_strategy_declaration;
DescriptorAccessor revenue_diversification_proxy_strategy_declaration;
DescriptorAccessor revenue_per_employee_strategy_declaration;
DescriptorAccessor rnd_intensity_tracker_strategy_declaration;
DescriptorAccessor roic_durability_sweep_strategy_declaration;
DescriptorAccessor working_capital_efficiency_strategy_declaration;
}  // namespace quality

std::span<DescriptorAccessor* const> tables::quality() {
  static constexpr DescriptorAccessor* rows[] = {
      &quality::capex_discipline_strategy_declaration,
      &quality::cash_conversion_cycle_analysis_strategy_declaration,
      &quality::cash_conversion_cycle_check_strategy_declaration,
      &quality::charlie_munger_strategy_declaration,
      &quality::dupont_roe_strategy_declaration,
      &quality::earnings_quality_analysis_strategy_declaration,
      &quality::ebitda_growth_vs_competition_strategy_declaration,
      &quality::ebitda_margin_strategy_declaration,
      &quality::eps_vs_fcf_divergence_strategy_declaration,
      &quality::expense_surprise_detector_strategy_declaration,
      &quality::five_year_margin_expansion_strategy_declaration,
      &quality::gross_profit_analysis_strategy_declaration,
      &quality::operating_cashflow_analysis_strategy_declaration,
      &quality::operating_leverage_trend_strategy_declaration,
      &quality::operating_margin_strategy_declaration,
      &quality::philip_fisher_strategy_declaration,
      &quality::quality_strategy_declaration,
      &quality::return_on_capital_strategy_declaration,
      &quality::revenue_assets_efficiency_strategy_declaration,
      &quality::revenue_diversification_proxy_strategy_declaration,
      &quality::revenue_per_employee_strategy_declaration,
      &quality::rnd_intensity_tracker_strategy_declaration,
      &quality::roic_durability_sweep_strategy_declaration,
      &quality::working_capital_efficiency_strategy_declaration,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
