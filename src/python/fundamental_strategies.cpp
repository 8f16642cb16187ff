// Metadata and defaults documents of the fundamental, blended and portfolio
// strategies, looked up by the strategy's Python function name.
//
// Each row names a strategy; its builders come from the strategy families'
// catalogs. A row whose builder no family provides answers exactly like a
// name that is not in the table. A row with `defaults_of` answers the
// defaults document of that other strategy instead of one of its own.
#include <span>
#include <string>
#include <string_view>

#include "python/families.hpp"
#include "strategies/fundamentals/catalog.hpp"

namespace velmora::families {
namespace {

using Builder = strategies_core::fundamentals::DocumentBuilder;

struct StrategyRow {
  std::string_view name;
  std::string_view defaults_of{};
};

// Alphabetical by name; names compare byte for byte.
constexpr StrategyRow kStrategies[] = {
    {"alternative_data_strategy"},
    {"altman_z_score_strategy"},
    {"benjamin_graham_strategy", "bill_miller_strategy"},
    {"bill_miller_strategy"},
    {"capex_discipline_strategy"},
    {"cash_burn_runway_strategy"},
    {"cash_conversion_cycle_analysis_strategy"},
    {"cash_conversion_cycle_check_strategy"},
    {"charlie_munger_strategy", "bill_miller_strategy"},
    {"classic_value_strategy"},
    {"composite_value_momentum_strategy"},
    {"debt_ebitdar_stress_test_strategy"},
    {"dividend_growth_consistency_strategy"},
    {"dividend_strategy"},
    {"dual_momentum_strategy"},
    {"dupont_roe_strategy"},
    {"earnings_call_revenue_analysis_strategy"},
    {"earnings_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy"},
    {"earnings_quality_analysis_strategy"},
    {"earnings_reinvestment_rate_strategy"},
    {"ebitda_growth_vs_competition_strategy", "revenue_growth_vs_competition_strategy"},
    {"ebitda_margin_strategy"},
    {"eps_vs_fcf_divergence_strategy"},
    {"ev_ebitda_fair_value_strategy"},
    {"ev_fcf_10yr_band_strategy"},
    {"ev_revenue_multiples_strategy"},
    {"ev_sales_fair_value_strategy"},
    {"event_driven_strategy"},
    {"expense_surprise_detector_strategy"},
    {"five_year_margin_expansion_strategy"},
    {"free_cash_flow_analysis_strategy"},
    {"gross_profit_analysis_strategy"},
    {"growth_investing_suite_strategy", "value_investing_suite_strategy"},
    {"growth_quality_strategy"},
    {"high_yield_reit_strategy"},
    {"interest_coverage_buffer_strategy"},
    {"intrinsic_value_multi_metric_strategy"},
    {"joel_greenblatt_strategy"},
    {"john_templeton_strategy", "bill_miller_strategy"},
    {"magic_formula_strategy"},
    {"management_earnings_call_tone_analysis_strategy"},
    {"margin_of_safety_target_price_strategy"},
    {"multi_factor_strategy"},
    {"multi_factor_suite_strategy"},
    {"multi_factor_value_strategy"},
    {"net_cash_position_toggle_strategy"},
    {"normal_pe_future_fair_value_strategy"},
    {"ocf_coverage_dividends_strategy"},
    {"on_chain_confirmation_strategy"},
    {"operating_cashflow_analysis_strategy"},
    {"operating_leverage_trend_strategy"},
    {"operating_margin_strategy"},
    {"peg_strategy"},
    {"philip_fisher_strategy", "bill_miller_strategy"},
    {"piotroski_strategy"},
    {"price_sales_fair_value_strategy"},
    {"price_to_owner_earnings_strategy"},
    {"qarp_strategy"},
    {"qoq_revenue_momentum_strategy"},
    {"quality_investing_suite_strategy", "value_investing_suite_strategy"},
    {"quality_strategy"},
    {"quick_ratio_stress_test_strategy"},
    {"return_of_capital_vs_growth_strategy"},
    {"return_on_capital_strategy"},
    {"revenue_assets_efficiency_strategy"},
    {"revenue_diversification_proxy_strategy"},
    {"revenue_growth_analysis_strategy"},
    {"revenue_growth_vs_competition_strategy"},
    {"revenue_growth_vs_competitors_strategy"},
    {"revenue_per_employee_strategy"},
    {"revenue_volatility_score_strategy"},
    {"risk_parity_strategy"},
    {"rnd_intensity_tracker_strategy"},
    {"roic_durability_sweep_strategy"},
    {"seasonality_index_revenue_strategy"},
    {"solvency_strategy"},
    {"sustainable_growth_rate_strategy"},
    {"top_quartile_strategy"},
    {"value_investing_suite_strategy"},
    {"value_momentum_pattern_strategy"},
    {"value_strategy"},
    {"velmora_value_momentum_strategy"},
    {"wacc_vs_roic_spread_strategy"},
    {"walter_schloss_strategy", "bill_miller_strategy"},
    {"working_capital_efficiency_strategy"},
    {"working_capital_health_strategy"},
};

const StrategyRow* find_row(std::string_view name) {
  for (const StrategyRow& row : kStrategies) {
    if (row.name.size() == name.size() && row.name == name) return &row;
  }
  return nullptr;
}

const strategies_core::fundamentals::CatalogEntry* entry_of(std::string_view name) {
  return find_row(name) ? strategies_core::fundamentals::find_catalog_entry(name) : nullptr;
}

Builder metadata_builder(std::string_view name) {
  const auto* entry = entry_of(name);
  return entry ? entry->metadata : nullptr;
}

Builder defaults_builder(std::string_view name) {
  const StrategyRow* row = find_row(name);
  if (row == nullptr) return nullptr;
  const auto* entry = entry_of(row->defaults_of.empty() ? name : row->defaults_of);
  return entry ? entry->defaults : nullptr;
}

PyObject* answer(Builder builder, const std::string& name) {
  if (builder == nullptr) return convert::err("Unknown strategy: " + name);
  return convert::json_to_py(builder());
}

PyObject* strategy_metadata(Arg<"name", Text> name) { return answer(metadata_builder(name), name); }
PyObject* strategy_defaults(Arg<"name", Text> name) { return answer(defaults_builder(name), name); }

}  // namespace

std::span<const Binding> fundamental_strategies() {
  static const Binding table[] = {
      bind<"strategy_metadata(name)", &strategy_metadata>(),
      bind<"strategy_defaults(name)", &strategy_defaults>(),
  };
  return table;
}

}  // namespace velmora::families
