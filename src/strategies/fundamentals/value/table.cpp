// Registration rows of the value strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace value::declared {
DescriptorAccessor value_strategy;
DescriptorAccessor classic_value_strategy;
DescriptorAccessor benjamin_graham_strategy;
DescriptorAccessor bill_miller_strategy;
DescriptorAccessor john_templeton_strategy;
DescriptorAccessor walter_schloss_strategy;
DescriptorAccessor free_cash_flow_analysis_strategy;
DescriptorAccessor wacc_vs_roic_spread_strategy;
DescriptorAccessor ev_ebitda_fair_value_strategy;
DescriptorAccessor cash_burn_runway_strategy;
DescriptorAccessor debt_ebitdar_stress_test_strategy;
DescriptorAccessor ev_fcf_10yr_band_strategy;
DescriptorAccessor ev_revenue_multiples_strategy;
DescriptorAccessor ev_sales_fair_value_strategy;
DescriptorAccessor interest_coverage_buffer_strategy;
DescriptorAccessor net_cash_position_toggle_strategy;
DescriptorAccessor normal_pe_future_fair_value_strategy;
DescriptorAccessor ocf_coverage_dividends_strategy;
DescriptorAccessor price_sales_fair_value_strategy;
DescriptorAccessor price_to_owner_earnings_strategy;
DescriptorAccessor quick_ratio_stress_test_strategy;
DescriptorAccessor return_of_capital_vs_growth_strategy;
DescriptorAccessor working_capital_health_strategy;
DescriptorAccessor intrinsic_value_multi_metric_strategy;
DescriptorAccessor margin_of_safety_target_price_strategy;
}  // namespace value::declared

std::span<DescriptorAccessor* const> tables::value() {
  static constexpr DescriptorAccessor* rows[] = {
      &value::declared::value_strategy,
      &value::declared::classic_value_strategy,
      &value::declared::benjamin_graham_strategy,
      &value::declared::bill_miller_strategy,
      &value::declared::john_templeton_strategy,
      &value::declared::walter_schloss_strategy,
      &value::declared::free_cash_flow_analysis_strategy,
      &value::declared::wacc_vs_roic_spread_strategy,
      &value::declared::ev_ebitda_fair_value_strategy,
      &value::declared::cash_burn_runway_strategy,
      &value::declared::debt_ebitdar_stress_test_strategy,
      &value::declared::ev_fcf_10yr_band_strategy,
      &value::declared::ev_revenue_multiples_strategy,
      &value::declared::ev_sales_fair_value_strategy,
      &value::declared::interest_coverage_buffer_strategy,
      &value::declared::net_cash_position_toggle_strategy,
      &value::declared::normal_pe_future_fair_value_strategy,
      &value::declared::ocf_coverage_dividends_strategy,
      &value::declared::price_sales_fair_value_strategy,
      &value::declared::price_to_owner_earnings_strategy,
      &value::declared::quick_ratio_stress_test_strategy,
      &value::declared::return_of_capital_vs_growth_strategy,
      &value::declared::working_capital_health_strategy,
      &value::declared::intrinsic_value_multi_metric_strategy,
      &value::declared::margin_of_safety_target_price_strategy,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
