// Metadata and defaults documents of the fundamental, blended and portfolio
// strategies, looked up by the strategy's Python function name.
//
// Each row names the strategy and its two builders. A row whose builder is
// not provided (nullptr) answers exactly like a name that is not in the
// table. A row with `defaults_of` answers the defaults document of that other
// strategy instead of having a defaults builder of its own.
#include <span>
#include <string>
#include <string_view>

#include "python/families.hpp"

namespace velmora::families {
namespace {

using Builder = JsonValue (*)();

struct StrategyRow {
  std::string_view name;
  Builder metadata;
  Builder defaults;
  std::string_view defaults_of{};
};

// Alphabetical by name; names compare byte for byte.
constexpr StrategyRow kStrategies[] = {
    {"alternative_data_strategy", nullptr, nullptr},
    {"altman_z_score_strategy", nullptr, nullptr},
    {"benjamin_graham_strategy", nullptr, nullptr, "bill_miller_strategy"},
    {"bill_miller_strategy", nullptr, nullptr},
    {"capex_discipline_strategy", nullptr, nullptr},
    {"cash_burn_runway_strategy", nullptr, nullptr},
    {"cash_conversion_cycle_analysis_strategy", nullptr, nullptr},
    {"cash_conversion_cycle_check_strategy", nullptr, nullptr},
    {"charlie_munger_strategy", nullptr, nullptr, "bill_miller_strategy"},
    {"classic_value_strategy", nullptr, nullptr},
    {"composite_value_momentum_strategy", nullptr, nullptr},
    {"debt_ebitdar_stress_test_strategy", nullptr, nullptr},
    {"dividend_growth_consistency_strategy", nullptr, nullptr},
    {"dividend_strategy", nullptr, nullptr},
    {"dual_momentum_strategy", nullptr, nullptr},
    {"dupont_roe_strategy", nullptr, nullptr},
    {"earnings_call_revenue_analysis_strategy", nullptr, nullptr},
    {"earnings_growth_vs_competition_strategy", nullptr, nullptr, "revenue_growth_vs_competition_strategy"},
    {"earnings_quality_analysis_strategy", nullptr, nullptr},
    {"earnings_reinvestment_rate_strategy", nullptr, nullptr},
    {"ebitda_growth_vs_competition_strategy", nullptr, nullptr, "revenue_growth_vs_competition_strategy"},
    {"ebitda_margin_strategy", nullptr, nullptr},
    {"eps_vs_fcf_divergence_strategy", nullptr, nullptr},
    {"ev_ebitda_fair_value_strategy", nullptr, nullptr},
    {"ev_fcf_10yr_band_strategy", nullptr, nullptr},
    {"ev_revenue_multiples_strategy", nullptr, nullptr},
    {"ev_sales_fair_value_strategy", nullptr, nullptr},
    {"event_driven_strategy", nullptr, nullptr},
    {"expense_surprise_detector_strategy", nullptr, nullptr},
    {"five_year_margin_expansion_strategy", nullptr, nullptr},
    {"free_cash_flow_analysis_strategy", nullptr, nullptr},
    {"gross_profit_analysis_strategy", nullptr, nullptr},
    {"growth_investing_suite_strategy", nullptr, nullptr, "value_investing_suite_strategy"},
    {"growth_quality_strategy", nullptr, nullptr},
    {"high_yield_reit_strategy", nullptr, nullptr},
    {"interest_coverage_buffer_strategy", nullptr, nullptr},
    {"intrinsic_value_multi_metric_strategy", nullptr, nullptr},
    {"joel_greenblatt_strategy", nullptr, nullptr},
    {"john_templeton_strategy", nullptr, nullptr, "bill_miller_strategy"},
    {"magic_formula_strategy", nullptr, nullptr},
    {"management_earnings_call_tone_analysis_strategy", nullptr, nullptr},
    {"margin_of_safety_target_price_strategy", nullptr, nullptr},
    {"multi_factor_strategy", nullptr, nullptr},
    {"multi_factor_suite_strategy", nullptr, nullptr},
    {"multi_factor_value_strategy", nullptr, nullptr},
    {"net_cash_position_toggle_strategy", nullptr, nullptr},
    {"normal_pe_future_fair_value_strategy", nullptr, nullptr},
    {"ocf_coverage_dividends_strategy", nullptr, nullptr},
    {"on_chain_confirmation_strategy", nullptr, nullptr},
    {"operating_cashflow_analysis_strategy", nullptr, nullptr},
    {"operating_leverage_trend_strategy", nullptr, nullptr},
    {"operating_margin_strategy", nullptr, nullptr},
    {"peg_strategy", nullptr, nullptr},
    {"philip_fisher_strategy", nullptr, nullptr, "bill_miller_strategy"},
    {"piotroski_strategy", nullptr, nullptr},
    {"price_sales_fair_value_strategy", nullptr, nullptr},
    {"price_to_owner_earnings_strategy", nullptr, nullptr},
    {"qarp_strategy", nullptr, nullptr},
    {"qoq_revenue_momentum_strategy", nullptr, nullptr},
    {"quality_investing_suite_strategy", nullptr, nullptr, "value_investing_suite_strategy"},
    {"quality_strategy", nullptr, nullptr},
    {"quick_ratio_stress_test_strategy", nullptr, nullptr},
    {"return_of_capital_vs_growth_strategy", nullptr, nullptr},
    {"return_on_capital_strategy", nullptr, nullptr},
    {"revenue_assets_efficiency_strategy", nullptr, nullptr},
    {"revenue_diversification_proxy_strategy", nullptr, nullptr},
    {"revenue_growth_analysis_strategy", nullptr, nullptr},
    {"revenue_growth_vs_competition_strategy", nullptr, nullptr},
    {"revenue_growth_vs_competitors_strategy", nullptr, nullptr},
    {"revenue_per_employee_strategy", nullptr, nullptr},
    {"revenue_volatility_score_strategy", nullptr, nullptr},
    {"risk_parity_strategy", nullptr, nullptr},
    {"rnd_intensity_tracker_strategy", nullptr, nullptr},
    {"roic_durability_sweep_strategy", nullptr, nullptr},
    {"seasonality_index_revenue_strategy", nullptr, nullptr},
    {"solvency_strategy", nullptr, nullptr},
    {"sustainable_growth_rate_strategy", nullptr, nullptr},
    {"top_quartile_strategy", nullptr, nullptr},
    {"value_investing_suite_strategy", nullptr, nullptr},
    {"value_momentum_pattern_strategy", nullptr, nullptr},
    {"value_strategy", nullptr, nullptr},
    {"velmora_value_momentum_strategy", nullptr, nullptr},
    {"wacc_vs_roic_spread_strategy", nullptr, nullptr},
    {"walter_schloss_strategy", nullptr, nullptr, "bill_miller_strategy"},
    {"working_capital_efficiency_strategy", nullptr, nullptr},
    {"working_capital_health_strategy", nullptr, nullptr},
};

const StrategyRow* find_row(std::string_view name) {
  for (const StrategyRow& row : kStrategies) {
    if (row.name.size() == name.size() && row.name == name) return &row;
  }
  return nullptr;
}

Builder metadata_builder(std::string_view name) {
  const StrategyRow* row = find_row(name);
  return row ? row->metadata : nullptr;
}

Builder defaults_builder(std::string_view name) {
  const StrategyRow* row = find_row(name);
  if (row == nullptr) return nullptr;
  if (row->defaults_of.empty()) return row->defaults;
  const StrategyRow* owner = find_row(row->defaults_of);
  return owner ? owner->defaults : nullptr;
}

PyObject* answer(Builder builder, const std::string& name) {
  if (builder == nullptr) return convert::err("Unknown strategy: " + name);
  return convert::json_to_py(builder());
}

PyObject* strategy_metadata(Text name) { return answer(metadata_builder(name), name); }
PyObject* strategy_defaults(Text name) { return answer(defaults_builder(name), name); }

}  // namespace

std::span<const Binding> fundamental_strategies() {
  static const Binding table[] = {
      bind<"strategy_metadata", &strategy_metadata>(),
      bind<"strategy_defaults", &strategy_defaults>(),
  };
  return table;
}

}  // namespace velmora::families
