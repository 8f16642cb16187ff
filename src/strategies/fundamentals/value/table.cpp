// Registration rows of the value strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace value {
DescriptorAccessor value_strategy_declaration;
DescriptorAccessor classic_value_strategy_declaration;
DescriptorAccessor benjamin_graham_strategy_declaration;
DescriptorAccessor bill_miller_strategy_declaration;
DescriptorAccessor john_templeton_strategy_declaration;
DescriptorAccessor walter_schloss_strategy_declaration;
DescriptorAccessor free_cash_flow_analysis_strategy_declaration;
DescriptorAccessor wacc_vs_roic_spread_strategy_declaration;
DescriptorAccessor ev_ebitda_fair_value_strategy_declaration;
DescriptorAccessor cash_burn_runway_strategy_declaration;
DescriptorAccessor debt_ebitdar_stress_test_strategy_declaration;
DescriptorAccessor ev_fcf_10yr_band_strategy_declaration;
DescriptorAccessor ev_revenue_multiples_strategy_declaration;
DescriptorAccessor ev_sales_fair_value_strategy_declaration;
DescriptorAccessor interest_coverage_buffer_strategy_declaration;
DescriptorAccessor net_cash_position_toggle_strategy_declaration;
DescriptorAccessor normal_pe_future_fair_value_strategy_declaration;
DescriptorAccessor ocf_coverage_dividends_strategy_declaration;
DescriptorAccessor price_sales_fair_value_strategy_declaration;
DescriptorAccessor price_to_owner_earnings_strategy_declaration;
DescriptorAccessor quick_ratio_stress_test_strategy_declaration;
DescriptorAccessor return_of_capital_vs_growth_strategy_declaration;
DescriptorAccessor working_capital_health_strategy_declaration;
DescriptorAccessor intrinsic_value_multi_metric_strategy_declaration;
DescriptorAccessor margin_of_safety_target_price_strategy_declaration;
}  // namespace value

std::span<DescriptorAccessor* const> tables::value() {
  static constexpr DescriptorAccessor* rows[] = {
      &value::value_strategy_declaration,
      &value::classic_value_strategy_declaration,
      &value::benjamin_graham_strategy_declaration,
      &value::bill_miller_strategy_declaration,
      &value::john_templeton_strategy_declaration,
      &value::walter_schloss_strategy_declaration,
      &value::free_cash_flow_analysis_strategy_declaration,
      &value::wacc_vs_roic_spread_strategy_declaration,
      &value::ev_ebitda_fair_value_strategy_declaration,
      &value::cash_burn_runway_strategy_declaration,
      &value::debt_ebitdar_stress_test_strategy_declaration,
      &value::ev_fcf_10yr_band_strategy_declaration,
      &value::ev_revenue_multiples_strategy_declaration,
      &value::ev_sales_fair_value_strategy_declaration,
      &value::interest_coverage_buffer_strategy_declaration,
      &value::net_cash_position_toggle_strategy_declaration,
      &value::normal_pe_future_fair_value_strategy_declaration,
      &value::ocf_coverage_dividends_strategy_declaration,
      &value::price_sales_fair_value_strategy_declaration,
      &value::price_to_owner_earnings_strategy_declaration,
      &value::quick_ratio_stress_test_strategy_declaration,
      &value::return_of_capital_vs_growth_strategy_declaration,
      &value::working_capital_health_strategy_declaration,
      &value::intrinsic_value_multi_metric_strategy_declaration,
      &value::margin_of_safety_target_price_strategy_declaration,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
