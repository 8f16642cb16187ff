// Module functions of the value strategies: each reads its record lists and
// configuration through the fundamental strategy road and runs its rule.
#include <span>

#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/fundamental_road.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace velmora::families {
namespace {

namespace sv = strategies_core::fundamentals::value;
using fundamentals::factor_screen;
using fundamentals::filing_screen;
using fundamentals::priced_screen;

}  // namespace

std::span<const Binding> value_strategies() {
  return order::table<order::Family::value_strategies,
      order::Row<"value_strategy(factors, config=None)", &factor_screen<&sv::value_strategy>>,
      order::Row<"classic_value_strategy(factors, config=None)", &factor_screen<&sv::classic_value_strategy>>,
      order::Row<"benjamin_graham_strategy(points, config=None)", &filing_screen<&sv::benjamin_graham_strategy>>,
      order::Row<"bill_miller_strategy(points, config=None)", &filing_screen<&sv::bill_miller_strategy>>,
      order::Row<"john_templeton_strategy(points, config=None)", &filing_screen<&sv::john_templeton_strategy>>,
      order::Row<"walter_schloss_strategy(points, config=None)", &filing_screen<&sv::walter_schloss_strategy>>,
      order::Row<"free_cash_flow_analysis_strategy(points, config=None)",
                  &filing_screen<&sv::free_cash_flow_analysis_strategy>>,
      order::Row<"wacc_vs_roic_spread_strategy(points, config=None)",
                 &filing_screen<&sv::wacc_vs_roic_spread_strategy>>,
      order::Row<"ev_ebitda_fair_value_strategy(points, config=None)",
                 &filing_screen<&sv::ev_ebitda_fair_value_strategy>>,
      order::Row<"cash_burn_runway_strategy(points, config=None)", &filing_screen<&sv::cash_burn_runway_strategy>>,
      order::Row<"debt_ebitdar_stress_test_strategy(points, config=None)",
                  &filing_screen<&sv::debt_ebitdar_stress_test_strategy>>,
      order::Row<"ev_fcf_10yr_band_strategy(points, config=None)", &filing_screen<&sv::ev_fcf_10yr_band_strategy>>,
      order::Row<"ev_revenue_multiples_strategy(points, config=None)",
                 &filing_screen<&sv::ev_revenue_multiples_strategy>>,
      order::Row<"ev_sales_fair_value_strategy(points, config=None)",
                 &filing_screen<&sv::ev_sales_fair_value_strategy>>,
      order::Row<"interest_coverage_buffer_strategy(points, config=None)",
                  &filing_screen<&sv::interest_coverage_buffer_strategy>>,
      order::Row<"net_cash_position_toggle_strategy(points, config=None)",
                  &filing_screen<&sv::net_cash_position_toggle_strategy>>,
      order::Row<"normal_pe_future_fair_value_strategy(points, config=None)",
                  &filing_screen<&sv::normal_pe_future_fair_value_strategy>>,
      order::Row<"ocf_coverage_dividends_strategy(points, config=None)",
                  &filing_screen<&sv::ocf_coverage_dividends_strategy>>,
      order::Row<"price_sales_fair_value_strategy(points, config=None)",
                  &filing_screen<&sv::price_sales_fair_value_strategy>>,
      order::Row<"price_to_owner_earnings_strategy(points, config=None)",
                  &filing_screen<&sv::price_to_owner_earnings_strategy>>,
      order::Row<"quick_ratio_stress_test_strategy(points, config=None)",
                  &filing_screen<&sv::quick_ratio_stress_test_strategy>>,
      order::Row<"return_of_capital_vs_growth_strategy(points, config=None)",
                  &filing_screen<&sv::return_of_capital_vs_growth_strategy>>,
      order::Row<"working_capital_health_strategy(points, config=None)",
                  &filing_screen<&sv::working_capital_health_strategy>>,
      order::Row<"intrinsic_value_multi_metric_strategy(points, prices, config=None)",
                  &priced_screen<&sv::intrinsic_value_multi_metric_strategy>>,
      order::Row<"margin_of_safety_target_price_strategy(points, prices, config=None)",
                  &priced_screen<&sv::margin_of_safety_target_price_strategy>>>();
}

}  // namespace velmora::families
