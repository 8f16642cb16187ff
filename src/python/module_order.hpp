// The module functions in the order they are added to the module and to
// __all__, each with the family (binding file) that provides it, and the
// rows a family's table is made of. Every family table states at compile
// time that it provides exactly the functions this list gives it, so a
// function of the list that no family binds, one bound twice, or one bound
// outside the list does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "python/args.hpp"

namespace velmora::order {

// The binding files, one per group of module functions.
enum class Family {
  // Family values are only ever compared for equality (in provides_exactly), so the order of these
  // enumerators carries no meaning. A new group of functions needs an enumerator here, its rows in
  // kModuleOrder, a table built with order::table for it, and its table function listed in
  // families::all(), which module.cpp walks to collect every binding.
  warmup,
  statistics,
  momentum,
  patterns,
  trend,
  volatility,
  volume,
  factors,
  runner,
  registry,
  value_strategies,
  quality_strategies,
  growth_strategies,
  blended_strategies,
  fundamental_strategies,
};

// One row of the module order. At compile time the name is compared with sig::same_text. When the
// module is built, module.cpp looks it up as a string_view key in a map of the bindings that every
// family table provides.
struct Entry {
  std::string_view name;
  // Decides which family table must bind the name. It is independent of where the row sits in the
  // list.
  Family family;
};

namespace detail {
using F = Family;
// Position in this list is the order in which module.cpp appends the PyMethodDef records, sets the
// functions on the module and appends their names to __all__, so calculate_rsi_warmup comes first
// there. Family and position are unrelated: tarsel_momentum_oscillator and tmo sit after the
// volatility rows yet belong to momentum, whose table binds them with two HandWritten rows. Each
// alias, such as ab beside acceleration_bands, is its own row and needs its own binding. Adding or
// removing a row also means changing the count asserted below.
inline constexpr Entry kModuleOrder[] = {
    {"calculate_rsi_warmup", F::warmup},
    {"calculate_ema_warmup", F::warmup},
    {"calculate_macd_warmup", F::warmup},
    {"calculate_stochastic_warmup", F::warmup},
    {"calculate_williams_rwarmup", F::warmup},
    {"calculate_ichimoku_warmup", F::warmup},
    {"calculate_adx_warmup", F::warmup},
    {"calculate_supertrend_warmup", F::warmup},
    {"calculate_chaikin_oscillator_warmup", F::warmup},
    {"calculate_vwap_warmup", F::warmup},
    {"calculate_obv_warmup", F::warmup},
    {"calculate_accumulation_distribution_warmup", F::warmup},
    {"calculate_kst_warmup", F::warmup},
    {"calculate_mfi_warmup", F::warmup},
    {"calculate_keltner_channel_warmup", F::warmup},
    {"calculate_projection_oscillator_warmup", F::warmup},
    {"calculate_chandelier_exit_warmup", F::warmup},
    {"calculate_parabolic_sar_warmup", F::warmup},
    {"calculate_bollinger_bands_warmup", F::warmup},
    {"calculate_atr_warmup", F::warmup},
    {"calculate_alma_warmup", F::warmup},
    {"calculate_hma_warmup", F::warmup},
    {"calculate_wma_warmup", F::warmup},
    {"calculate_linreg_warmup", F::warmup},
    {"calculate_mad_warmup", F::warmup},
    {"calculate_variance_warmup", F::warmup},
    {"calculate_correlation_warmup", F::warmup},
    {"calculate_percent_rank_warmup", F::warmup},
    {"calculate_break_of_structure_warmup", F::warmup},
    {"calculate_power_of_three_warmup", F::warmup},
    {"calculate_indicator_warmup", F::warmup},
    {"cointegration", F::statistics},
    {"correlation", F::statistics},
    {"pearson_correlation", F::statistics},
    {"percent_rank", F::statistics},
    {"percentile_linear_interpolation", F::statistics},
    {"percentile_nearest_rank", F::statistics},
    {"value_when", F::statistics},
    {"advance_decline_line", F::statistics},
    {"mcclellan_oscillator", F::statistics},
    {"awesome_oscillator", F::momentum},
    {"chaikin_oscillator", F::momentum},
    {"cmo", F::momentum},
    {"ichimoku_cloud", F::momentum},
    {"ichimoku", F::momentum},
    {"kst", F::momentum},
    {"larsson", F::momentum},
    {"macd", F::momentum},
    {"momentum_index", F::momentum},
    {"percentage_price_oscillator", F::momentum},
    {"pvo", F::momentum},
    {"percentage_volume_oscillator", F::momentum},
    {"price_rate_of_change", F::momentum},
    {"qstick", F::momentum},
    {"rsi", F::momentum},
    {"stochastic_oscillator", F::momentum},
    {"ultimate_oscillator", F::momentum},
    {"uo", F::momentum},
    {"williams_r", F::momentum},
    {"cup_and_handle", F::patterns},
    {"double_bottom", F::patterns},
    {"double_top", F::patterns},
    {"elliott_wave", F::patterns},
    {"bullish_engulfing", F::patterns},
    {"bearish_engulfing", F::patterns},
    {"flags_pennants", F::patterns},
    {"head_and_shoulders", F::patterns},
    {"find_peaks", F::patterns},
    {"find_troughs", F::patterns},
    {"linear_regression", F::patterns},
    {"zig_zag_filter", F::patterns},
    {"stars", F::patterns},
    {"triangles", F::patterns},
    {"wedges", F::patterns},
    {"break_of_structure", F::patterns},
    {"power_of_three", F::patterns},
    {"absolute_price_oscillator", F::trend},
    {"adx", F::trend},
    {"alma", F::trend},
    {"aroon", F::trend},
    {"balance_of_power", F::trend},
    {"cci", F::trend},
    {"chande_forecast_oscillator", F::trend},
    {"dema", F::trend},
    {"ema", F::trend},
    {"hma", F::trend},
    {"kama", F::trend},
    {"kaufman_efficiency_ratio", F::trend},
    {"linreg", F::trend},
    {"mass_index", F::trend},
    {"moving_max", F::trend},
    {"moving_min", F::trend},
    {"moving_sum", F::trend},
    {"parabolic_sar", F::trend},
    {"pivot_points", F::trend},
    {"fibonacci_pivot_points", F::trend},
    {"camarilla_pivot_points", F::trend},
    {"random_index", F::trend},
    {"rma", F::trend},
    {"rolling_moving_average", F::trend},
    {"since", F::trend},
    {"sma", F::trend},
    {"smoothed_moving_average", F::trend},
    {"super_trend", F::trend},
    {"tema", F::trend},
    {"tma", F::trend},
    {"classify_market_trend", F::trend},
    {"trix", F::trend},
    {"typical_price", F::trend},
    {"vortex", F::trend},
    {"vwma", F::trend},
    {"wma", F::trend},
    {"ab", F::volatility},
    {"acceleration_bands", F::volatility},
    {"annualized_volatility", F::volatility},
    {"atr", F::volatility},
    {"average_true_range", F::volatility},
    {"bb", F::volatility},
    {"bollinger_bands", F::volatility},
    {"bbw", F::volatility},
    {"bollinger_bands_width", F::volatility},
    {"ce", F::volatility},
    {"chandelier_exit", F::volatility},
    {"dev", F::volatility},
    {"mean_absolute_deviation", F::volatility},
    {"dc", F::volatility},
    {"donchian_channel", F::volatility},
    {"kc", F::volatility},
    {"keltner_channel", F::volatility},
    {"max_drawdown", F::volatility},
    {"mstd", F::volatility},
    {"moving_standard_deviation", F::volatility},
    {"po", F::volatility},
    {"projection_oscillator", F::volatility},
    {"tr", F::volatility},
    {"true_range", F::volatility},
    {"ttm_squeeze", F::volatility},
    {"ulcer_index", F::volatility},
    {"variance", F::volatility},
    {"rolling_variance", F::volatility},
    {"z_score", F::volatility},
    {"tarsel_ribbons", F::volatility},
    {"tarsel_width_percentile", F::volatility},
    {"twp", F::volatility},
    {"tarsel_momentum_oscillator", F::momentum},
    {"tmo", F::momentum},
    {"accumulation_distribution", F::volume},
    {"ad", F::volume},
    {"anchored_vwap", F::volume},
    {"chaikin_money_flow", F::volume},
    {"cmf", F::volume},
    {"ease_of_movement", F::volume},
    {"emv", F::volume},
    {"force_index", F::volume},
    {"fi", F::volume},
    {"mfi", F::volume},
    {"money_flow_index", F::volume},
    {"negative_volume_index", F::volume},
    {"nvi", F::volume},
    {"obv", F::volume},
    {"on_balance_volume", F::volume},
    {"volume_price_trend", F::volume},
    {"vpt", F::volume},
    {"volume_profile", F::volume},
    {"volume_surge", F::volume},
    {"vs", F::volume},
    {"vwap", F::volume},
    {"volume_weighted_average_price", F::volume},
    {"altman_z_score", F::factors},
    {"analyst_rating_momentum", F::factors},
    {"analyst_target_upside", F::factors},
    {"asset_turnover", F::factors},
    {"book_value_per_share", F::factors},
    {"cash_to_market_cap", F::factors},
    {"cost_growth_yo_y", F::factors},
    {"current_ratio", F::factors},
    {"debt_service_coverage_ratio", F::factors},
    {"debt_to_assets", F::factors},
    {"debt_to_equity", F::factors},
    {"dividend_coverage_ratio", F::factors},
    {"dividend_payout_ratio", F::factors},
    {"dividend_positive_10_years", F::factors},
    {"earnings_yield", F::factors},
    {"ebitda_margin", F::factors},
    {"ebitdar", F::factors},
    {"enterprise_value_to_ebitda", F::factors},
    {"epsgrowth", F::factors},
    {"eps_growth_10_year", F::factors},
    {"eps_growth_qo_q", F::factors},
    {"five_y_revenue_growth_per_share", F::factors},
    {"free_cash_flow_growth", F::factors},
    {"free_cash_flow_margin", F::factors},
    {"free_cash_flow_yield", F::factors},
    {"gross_margin", F::factors},
    {"growth_eps", F::factors},
    {"historical_volatility_vs_beta", F::factors},
    {"interest_coverage", F::factors},
    {"magic_formula", F::factors},
    {"margin_of_safety", F::factors},
    {"market_cap_value", F::factors},
    {"net_debt_to_ebitda", F::factors},
    {"net_debt_to_ebitdar", F::factors},
    {"net_margin", F::factors},
    {"operating_profit_margin", F::factors},
    {"owner_earnings", F::factors},
    {"piotroski_f_score", F::factors},
    {"price_to_affo", F::factors},
    {"price_to_book", F::factors},
    {"price_to_book_ratio", F::factors},
    {"price_to_earnings", F::factors},
    {"price_to_earnings_ratio", F::factors},
    {"price_to_free_cash_flow", F::factors},
    {"price_to_sales", F::factors},
    {"quality_of_earnings_index", F::factors},
    {"r_and_d_to_revenue", F::factors},
    {"reit_dividend_safety", F::factors},
    {"retained_earnings", F::factors},
    {"return_on_assets", F::factors},
    {"return_on_equity", F::factors},
    {"return_on_invested_capital", F::factors},
    {"revenue_growth_cagr", F::factors},
    {"revenue_growth_yo_y", F::factors},
    {"revenue_seasonality", F::factors},
    {"share_count_growth", F::factors},
    {"shareholder_yield", F::factors},
    {"tangible_asset_ratio", F::factors},
    {"wacc", F::factors},
    {"working_capital", F::factors},
    {"working_capital_turnover", F::factors},
    {"nvt_ratio", F::factors},
    {"staking_ratio", F::factors},
    {"prediction_market_odds", F::factors},
    {"earnings_surprise", F::factors},
    {"eps_avg", F::factors},
    {"eps_growth_cagr", F::factors},
    {"eps_positive_count", F::factors},
    {"dividend_yield", F::factors},
    {"active_address_growth", F::factors},
    {"exchange_flow_momentum", F::factors},
    {"odds_momentum", F::factors},
    {"value_strategy", F::value_strategies},
    {"classic_value_strategy", F::value_strategies},
    {"quality_strategy", F::quality_strategies},
    {"peg_strategy", F::growth_strategies},
    {"altman_z_score_strategy", F::growth_strategies},
    {"piotroski_strategy", F::growth_strategies},
    {"benjamin_graham_strategy", F::value_strategies},
    {"bill_miller_strategy", F::value_strategies},
    {"john_templeton_strategy", F::value_strategies},
    {"walter_schloss_strategy", F::value_strategies},
    {"free_cash_flow_analysis_strategy", F::value_strategies},
    {"wacc_vs_roic_spread_strategy", F::value_strategies},
    {"ev_ebitda_fair_value_strategy", F::value_strategies},
    {"cash_burn_runway_strategy", F::value_strategies},
    {"debt_ebitdar_stress_test_strategy", F::value_strategies},
    {"ev_fcf_10yr_band_strategy", F::value_strategies},
    {"ev_revenue_multiples_strategy", F::value_strategies},
    {"ev_sales_fair_value_strategy", F::value_strategies},
    {"interest_coverage_buffer_strategy", F::value_strategies},
    {"net_cash_position_toggle_strategy", F::value_strategies},
    {"normal_pe_future_fair_value_strategy", F::value_strategies},
    {"ocf_coverage_dividends_strategy", F::value_strategies},
    {"price_sales_fair_value_strategy", F::value_strategies},
    {"price_to_owner_earnings_strategy", F::value_strategies},
    {"quick_ratio_stress_test_strategy", F::value_strategies},
    {"return_of_capital_vs_growth_strategy", F::value_strategies},
    {"working_capital_health_strategy", F::value_strategies},
    {"capex_discipline_strategy", F::quality_strategies},
    {"cash_conversion_cycle_analysis_strategy", F::quality_strategies},
    {"cash_conversion_cycle_check_strategy", F::quality_strategies},
    {"charlie_munger_strategy", F::quality_strategies},
    {"philip_fisher_strategy", F::quality_strategies},
    {"dupont_roe_strategy", F::quality_strategies},
    {"return_on_capital_strategy", F::quality_strategies},
    {"operating_margin_strategy", F::quality_strategies},
    {"earnings_quality_analysis_strategy", F::quality_strategies},
    {"ebitda_margin_strategy", F::quality_strategies},
    {"gross_profit_analysis_strategy", F::quality_strategies},
    {"operating_cashflow_analysis_strategy", F::quality_strategies},
    {"operating_leverage_trend_strategy", F::quality_strategies},
    {"five_year_margin_expansion_strategy", F::quality_strategies},
    {"ebitda_growth_vs_competition_strategy", F::quality_strategies},
    {"eps_vs_fcf_divergence_strategy", F::quality_strategies},
    {"expense_surprise_detector_strategy", F::quality_strategies},
    {"revenue_assets_efficiency_strategy", F::quality_strategies},
    {"revenue_diversification_proxy_strategy", F::quality_strategies},
    {"revenue_per_employee_strategy", F::quality_strategies},
    {"rnd_intensity_tracker_strategy", F::quality_strategies},
    {"roic_durability_sweep_strategy", F::quality_strategies},
    {"working_capital_efficiency_strategy", F::quality_strategies},
    {"earnings_growth_vs_competition_strategy", F::growth_strategies},
    {"revenue_growth_analysis_strategy", F::growth_strategies},
    {"sustainable_growth_rate_strategy", F::growth_strategies},
    {"earnings_reinvestment_rate_strategy", F::growth_strategies},
    {"top_quartile_strategy", F::growth_strategies},
    {"qoq_revenue_momentum_strategy", F::growth_strategies},
    {"revenue_growth_vs_competitors_strategy", F::growth_strategies},
    {"revenue_growth_vs_competition_strategy", F::growth_strategies},
    {"revenue_volatility_score_strategy", F::growth_strategies},
    {"seasonality_index_revenue_strategy", F::growth_strategies},
    {"management_earnings_call_tone_analysis_strategy", F::growth_strategies},
    {"earnings_call_revenue_analysis_strategy", F::growth_strategies},
    {"high_yield_reit_strategy", F::growth_strategies},
    {"dividend_strategy", F::growth_strategies},
    {"dividend_growth_consistency_strategy", F::growth_strategies},
    {"solvency_strategy", F::growth_strategies},
    {"magic_formula_strategy", F::growth_strategies},
    {"joel_greenblatt_strategy", F::growth_strategies},
    {"growth_investing_suite_strategy", F::growth_strategies},
    {"quality_investing_suite_strategy", F::growth_strategies},
    {"value_investing_suite_strategy", F::growth_strategies},
    {"multi_factor_suite_strategy", F::growth_strategies},
    {"qarp_strategy", F::blended_strategies},
    {"composite_value_momentum_strategy", F::blended_strategies},
    {"velmora_value_momentum_strategy", F::blended_strategies},
    {"growth_quality_strategy", F::blended_strategies},
    {"value_momentum_pattern_strategy", F::blended_strategies},
    {"multi_factor_value_strategy", F::blended_strategies},
    {"intrinsic_value_multi_metric_strategy", F::value_strategies},
    {"margin_of_safety_target_price_strategy", F::value_strategies},
    {"alternative_data_strategy", F::blended_strategies},
    {"event_driven_strategy", F::blended_strategies},
    {"on_chain_confirmation_strategy", F::blended_strategies},
    {"multi_factor_strategy", F::blended_strategies},
    {"risk_parity_strategy", F::blended_strategies},
    {"dual_momentum_strategy", F::blended_strategies},
    {"strategy_metadata", F::fundamental_strategies},
    {"strategy_defaults", F::fundamental_strategies},
    {"run_strategy", F::runner},
    {"get_strategy_registry", F::runner},
    {"get_strategy_by_id", F::runner},
    {"get_strategies_by_category", F::runner},
    {"get_all_categories", F::runner},
    {"get_strategy_defaults", F::runner},
    {"get_factor_registry", F::registry},
    {"get_factor_by_id", F::registry},
    {"get_factors_by_category", F::registry},
    {"get_all_factor_categories", F::registry},
    {"get_indicator_registry", F::registry},
    {"get_indicator_by_id", F::registry},
    {"get_indicators_by_category", F::registry},
    {"get_all_indicator_categories", F::registry},
};
}  // namespace detail

// Every module function in module order.
inline constexpr std::span<const Entry> kModuleOrder = detail::kModuleOrder;

// Compares every pair of names once, so for the 342 rows that is 342 × 341 / 2 = 58,311
// comparisons. Being consteval, it runs only at compile time, inside the static_assert in
// module.cpp.
consteval bool names_unique() {
  for (std::size_t i = 0; i < kModuleOrder.size(); ++i) {
    for (std::size_t j = i + 1; j < kModuleOrder.size(); ++j) {
      // The first pair of equal names ends the check with false. Which pair it was is not
      // reported; the static_assert message only says that some name appears twice.
      if (sig::same_text(kModuleOrder[i].name, kModuleOrder[j].name)) return false;
    }
  }
  return true;
}
// Pins the length of the order. A row added or dropped without updating this number stops every
// file that includes this header from compiling.
static_assert(kModuleOrder.size() == 342);
// names_unique() is asserted once, in module.cpp: every binding file
// includes this list, and the quadratic check would run in each of them.

// True when the module order names `name`.
consteval bool in_module_order(std::string_view name) {
  // A linear scan using the same text comparison as names_unique. Family is ignored here, so a
  // name that belongs to any family counts.
  for (const Entry& e : kModuleOrder) {
    if (sig::same_text(e.name, name)) return true;
  }
  return false;
}

// True when `names` are exactly the functions the order gives to `family`,
// each once (in any order).
template <std::size_t N>
consteval bool provides_exactly(Family family, const std::array<std::string_view, N>& names) {
  // Counts the rows the order gives to family. For fundamental_strategies that count is 2
  // (strategy_metadata and strategy_defaults), so a table for it must bind exactly two names.
  std::size_t expected = 0;
  for (const Entry& e : kModuleOrder) expected += e.family == family ? 1 : 0;
  // A count mismatch fails before any name is compared. A table with one name too many or too few
  // is rejected here, even if every name it has is valid.
  if (expected != N) return false;
  // Each name must be one of this family's rows. A name in the order but given to another family
  // fails here just like a name that is nowhere in the order.
  for (std::size_t i = 0; i < N; ++i) {
    bool found = false;
    for (const Entry& e : kModuleOrder) {
      if (e.family == family && sig::same_text(e.name, names[i])) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    // Rejects a repeated name within the table. With the count already equal and every name in the
    // family's set, N distinct names must cover that set exactly, so no name of the family can be
    // left out.
    for (std::size_t j = i + 1; j < N; ++j) {
      if (sig::same_text(names[i], names[j])) return false;
    }
  }
  return true;
}

// Concatenates the name arrays of all rows into one array, keeping row order. With rows of 1, 1
// and 3 names the result holds 5. The trailing + 0 in the fold gives a size of 0 when there are no
// rows.
template <std::size_t... N>
constexpr auto join_names(const std::array<std::string_view, N>&... lists) {
  std::array<std::string_view, (N + ... + 0)> out{};
  std::size_t k = 0;
  auto append = [&](const auto& list) {
    // k runs across all the lists in turn, so each list continues where the previous one stopped.
    // The array size is the sum of the list sizes, so k never passes the end.
    for (std::string_view name : list) out[k++] = name;
  };
  (append(lists), ...);
  return out;
}

// A family table row: the module function with the signature text `Text`,
// the body `Fn`, its work class and its documentation (see bind<> in
// args.hpp).
template <FixedString Text, auto Fn, Work W = Work::light, FixedString Doc = "">
struct Row {
  // A Row binds exactly one function: the name taken from its signature text. The array form lets
  // join_names treat it like rows that bind several names.
  static constexpr std::array<std::string_view, 1> names{SignatureText<Text>::name};
  // Appends one Binding built by bind<> with the row's work class, passing the documentation text
  // as a view. The rows are added in the order the table lists them, not in module order.
  static void add(std::vector<Binding>& out) { out.push_back(bind<Text, Fn, W>(Doc.view())); }
};

// The table of the binding file `F` from its rows (each a type with the
// constexpr `names` it binds and `add`, which appends their bindings),
// checked against the module order at compile time.
template <Family F, class... Rows>
std::span<const Binding> table() {
  // Computed at compile time for each instantiation, so the check below sees every name that the
  // table's rows declare.
  static constexpr auto names = join_names(Rows::names...);
  // Fails when the family file that instantiates this table compiles, not when the module loads. A
  // function missing from the table, bound twice, or bound under the wrong family therefore never
  // reaches module.cpp's run-time checks.
  static_assert(provides_exactly(F, names),
                "a family table must bind exactly the module functions the module order gives it, each once");
  // Built on the first call and kept for the life of the process; C++ runs this initialiser once
  // even if several threads arrive together. The reserve allows one binding per joined name.
  static const std::vector<Binding> bindings = [] {
    std::vector<Binding> out;
    out.reserve(names.size());
    (Rows::add(out), ...);
    return out;
  }();
  // The span views a function-local static vector. It therefore stays valid after the call, which
  // module.cpp relies on while it keeps pointers to these bindings during the build of its method
  // table.
  return bindings;
}

}  // namespace velmora::order
