// Registration rows of the quality strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace quality::declared {
DescriptorAccessor capex_discipline_strategy;
DescriptorAccessor cash_conversion_cycle_analysis_strategy;
DescriptorAccessor cash_conversion_cycle_check_strategy;
DescriptorAccessor charlie_munger_strategy;
DescriptorAccessor dupont_roe_strategy;
DescriptorAccessor earnings_quality_analysis_strategy;
DescriptorAccessor ebitda_growth_vs_competition_strategy;
DescriptorAccessor ebitda_margin_strategy;
DescriptorAccessor eps_vs_fcf_divergence_strategy;
DescriptorAccessor expense_surprise_detector_strategy;
DescriptorAccessor five_year_margin_expansion_strategy;
DescriptorAccessor gross_profit_analysis_strategy;
DescriptorAccessor operating_cashflow_analysis_strategy;
DescriptorAccessor operating_leverage_trend_strategy;
DescriptorAccessor operating_margin_strategy;
DescriptorAccessor philip_fisher_strategy;
DescriptorAccessor quality_strategy;
DescriptorAccessor return_on_capital_strategy;
DescriptorAccessor revenue_assets_efficiency_strategy;
DescriptorAccessor revenue_diversification_proxy_strategy;
DescriptorAccessor revenue_per_employee_strategy;
DescriptorAccessor rnd_intensity_tracker_strategy;
DescriptorAccessor roic_durability_sweep_strategy;
DescriptorAccessor working_capital_efficiency_strategy;
}  // namespace quality::declared

std::span<DescriptorAccessor* const> tables::quality() {
  static constexpr DescriptorAccessor* rows[] = {
      &quality::declared::capex_discipline_strategy,
      &quality::declared::cash_conversion_cycle_analysis_strategy,
      &quality::declared::cash_conversion_cycle_check_strategy,
      &quality::declared::charlie_munger_strategy,
      &quality::declared::dupont_roe_strategy,
      &quality::declared::earnings_quality_analysis_strategy,
      &quality::declared::ebitda_growth_vs_competition_strategy,
      &quality::declared::ebitda_margin_strategy,
      &quality::declared::eps_vs_fcf_divergence_strategy,
      &quality::declared::expense_surprise_detector_strategy,
      &quality::declared::five_year_margin_expansion_strategy,
      &quality::declared::gross_profit_analysis_strategy,
      &quality::declared::operating_cashflow_analysis_strategy,
      &quality::declared::operating_leverage_trend_strategy,
      &quality::declared::operating_margin_strategy,
      &quality::declared::philip_fisher_strategy,
      &quality::declared::quality_strategy,
      &quality::declared::return_on_capital_strategy,
      &quality::declared::revenue_assets_efficiency_strategy,
      &quality::declared::revenue_diversification_proxy_strategy,
      &quality::declared::revenue_per_employee_strategy,
      &quality::declared::rnd_intensity_tracker_strategy,
      &quality::declared::roic_durability_sweep_strategy,
      &quality::declared::working_capital_efficiency_strategy,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
