// Module definition, the order of the module functions and module execution.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "python/args.hpp"
#include "python/families.hpp"

namespace velmora {

namespace {

// Every module function in the order it is added to the module and __all__.
// The families declare the functions (signature, body, documentation); this
// list fixes their order and must name each of them exactly once.
constexpr std::string_view kOrder[] = {
    "calculate_rsi_warmup",
    "calculate_ema_warmup",
    "calculate_macd_warmup",
    "calculate_stochastic_warmup",
    "calculate_williams_rwarmup",
    "calculate_ichimoku_warmup",
    "calculate_adx_warmup",
    "calculate_supertrend_warmup",
    "calculate_chaikin_oscillator_warmup",
    "calculate_vwap_warmup",
    "calculate_obv_warmup",
    "calculate_accumulation_distribution_warmup",
    "calculate_kst_warmup",
    "calculate_mfi_warmup",
    "calculate_keltner_channel_warmup",
    "calculate_projection_oscillator_warmup",
    "calculate_chandelier_exit_warmup",
    "calculate_parabolic_sar_warmup",
    "calculate_bollinger_bands_warmup",
    "calculate_atr_warmup",
    "calculate_alma_warmup",
    "calculate_hma_warmup",
    "calculate_wma_warmup",
    "calculate_linreg_warmup",
    "calculate_mad_warmup",
    "calculate_variance_warmup",
    "calculate_correlation_warmup",
    "calculate_percent_rank_warmup",
    "calculate_break_of_structure_warmup",
    "calculate_power_of_three_warmup",
    "calculate_indicator_warmup",
    "cointegration",
    "correlation",
    "pearson_correlation",
    "percent_rank",
    "percentile_linear_interpolation",
    "percentile_nearest_rank",
    "value_when",
    "advance_decline_line",
    "mcclellan_oscillator",
    "awesome_oscillator",
    "chaikin_oscillator",
    "cmo",
    "ichimoku_cloud",
    "ichimoku",
    "kst",
    "larsson",
    "macd",
    "momentum_index",
    "percentage_price_oscillator",
    "pvo",
    "percentage_volume_oscillator",
    "price_rate_of_change",
    "qstick",
    "rsi",
    "stochastic_oscillator",
    "ultimate_oscillator",
    "uo",
    "williams_r",
    "cup_and_handle",
    "double_bottom",
    "double_top",
    "elliott_wave",
    "bullish_engulfing",
    "bearish_engulfing",
    "flags_pennants",
    "head_and_shoulders",
    "find_peaks",
    "find_troughs",
    "linear_regression",
    "zig_zag_filter",
    "stars",
    "triangles",
    "wedges",
    "break_of_structure",
    "power_of_three",
    "absolute_price_oscillator",
    "adx",
    "alma",
    "aroon",
    "balance_of_power",
    "cci",
    "chande_forecast_oscillator",
    "dema",
    "ema",
    "hma",
    "kama",
    "kaufman_efficiency_ratio",
    "linreg",
    "mass_index",
    "moving_max",
    "moving_min",
    "moving_sum",
    "parabolic_sar",
    "pivot_points",
    "fibonacci_pivot_points",
    "camarilla_pivot_points",
    "random_index",
    "rma",
    "rolling_moving_average",
    "since",
    "sma",
    "smoothed_moving_average",
    "super_trend",
    "tema",
    "tma",
    "classify_market_trend",
    "trix",
    "typical_price",
    "vortex",
    "vwma",
    "wma",
    "ab",
    "acceleration_bands",
    "annualized_volatility",
    "atr",
    "average_true_range",
    "bb",
    "bollinger_bands",
    "bbw",
    "bollinger_bands_width",
    "ce",
    "chandelier_exit",
    "dev",
    "mean_absolute_deviation",
    "dc",
    "donchian_channel",
    "kc",
    "keltner_channel",
    "max_drawdown",
    "mstd",
    "moving_standard_deviation",
    "po",
    "projection_oscillator",
    "tr",
    "true_range",
    "ttm_squeeze",
    "ulcer_index",
    "variance",
    "rolling_variance",
    "z_score",
    "tarsel_ribbons",
    "tarsel_width_percentile",
    "twp",
    "tarsel_momentum_oscillator",
    "tmo",
    "accumulation_distribution",
    "ad",
    "anchored_vwap",
    "chaikin_money_flow",
    "cmf",
    "ease_of_movement",
    "emv",
    "force_index",
    "fi",
    "mfi",
    "money_flow_index",
    "negative_volume_index",
    "nvi",
    "obv",
    "on_balance_volume",
    "volume_price_trend",
    "vpt",
    "volume_profile",
    "volume_surge",
    "vs",
    "vwap",
    "volume_weighted_average_price",
    "altman_z_score",
    "analyst_rating_momentum",
    "analyst_target_upside",
    "asset_turnover",
    "book_value_per_share",
    "cash_to_market_cap",
    "cost_growth_yo_y",
    "current_ratio",
    "debt_service_coverage_ratio",
    "debt_to_assets",
    "debt_to_equity",
    "dividend_coverage_ratio",
    "dividend_payout_ratio",
    "dividend_positive_10_years",
    "earnings_yield",
    "ebitda_margin",
    "ebitdar",
    "enterprise_value_to_ebitda",
    "epsgrowth",
    "eps_growth_10_year",
    "eps_growth_qo_q",
    "five_y_revenue_growth_per_share",
    "free_cash_flow_growth",
    "free_cash_flow_margin",
    "free_cash_flow_yield",
    "gross_margin",
    "growth_eps",
    "historical_volatility_vs_beta",
    "interest_coverage",
    "magic_formula",
    "margin_of_safety",
    "market_cap_value",
    "net_debt_to_ebitda",
    "net_debt_to_ebitdar",
    "net_margin",
    "operating_profit_margin",
    "owner_earnings",
    "piotroski_f_score",
    "price_to_affo",
    "price_to_book",
    "price_to_book_ratio",
    "price_to_earnings",
    "price_to_earnings_ratio",
    "price_to_free_cash_flow",
    "price_to_sales",
    "quality_of_earnings_index",
    "r_and_d_to_revenue",
    "reit_dividend_safety",
    "retained_earnings",
    "return_on_assets",
    "return_on_equity",
    "return_on_invested_capital",
    "revenue_growth_cagr",
    "revenue_growth_yo_y",
    "revenue_seasonality",
    "share_count_growth",
    "shareholder_yield",
    "tangible_asset_ratio",
    "wacc",
    "working_capital",
    "working_capital_turnover",
    "nvt_ratio",
    "staking_ratio",
    "prediction_market_odds",
    "earnings_surprise",
    "eps_avg",
    "eps_growth_cagr",
    "eps_positive_count",
    "dividend_yield",
    "active_address_growth",
    "exchange_flow_momentum",
    "odds_momentum",
    "value_strategy",
    "classic_value_strategy",
    "quality_strategy",
    "peg_strategy",
    "altman_z_score_strategy",
    "piotroski_strategy",
    "benjamin_graham_strategy",
    "bill_miller_strategy",
    "john_templeton_strategy",
    "walter_schloss_strategy",
    "free_cash_flow_analysis_strategy",
    "wacc_vs_roic_spread_strategy",
    "ev_ebitda_fair_value_strategy",
    "cash_burn_runway_strategy",
    "debt_ebitdar_stress_test_strategy",
    "ev_fcf_10yr_band_strategy",
    "ev_revenue_multiples_strategy",
    "ev_sales_fair_value_strategy",
    "interest_coverage_buffer_strategy",
    "net_cash_position_toggle_strategy",
    "normal_pe_future_fair_value_strategy",
    "ocf_coverage_dividends_strategy",
    "price_sales_fair_value_strategy",
    "price_to_owner_earnings_strategy",
    "quick_ratio_stress_test_strategy",
    "return_of_capital_vs_growth_strategy",
    "working_capital_health_strategy",
    "capex_discipline_strategy",
    "cash_conversion_cycle_analysis_strategy",
    "cash_conversion_cycle_check_strategy",
    "charlie_munger_strategy",
    "philip_fisher_strategy",
    "dupont_roe_strategy",
    "return_on_capital_strategy",
    "operating_margin_strategy",
    "earnings_quality_analysis_strategy",
    "ebitda_margin_strategy",
    "gross_profit_analysis_strategy",
    "operating_cashflow_analysis_strategy",
    "operating_leverage_trend_strategy",
    "five_year_margin_expansion_strategy",
    "ebitda_growth_vs_competition_strategy",
    "eps_vs_fcf_divergence_strategy",
    "expense_surprise_detector_strategy",
    "revenue_assets_efficiency_strategy",
    "revenue_diversification_proxy_strategy",
    "revenue_per_employee_strategy",
    "rnd_intensity_tracker_strategy",
    "roic_durability_sweep_strategy",
    "working_capital_efficiency_strategy",
    "earnings_growth_vs_competition_strategy",
    "revenue_growth_analysis_strategy",
    "sustainable_growth_rate_strategy",
    "earnings_reinvestment_rate_strategy",
    "top_quartile_strategy",
    "qoq_revenue_momentum_strategy",
    "revenue_growth_vs_competitors_strategy",
    "revenue_growth_vs_competition_strategy",
    "revenue_volatility_score_strategy",
    "seasonality_index_revenue_strategy",
    "management_earnings_call_tone_analysis_strategy",
    "earnings_call_revenue_analysis_strategy",
    "high_yield_reit_strategy",
    "dividend_strategy",
    "dividend_growth_consistency_strategy",
    "solvency_strategy",
    "magic_formula_strategy",
    "joel_greenblatt_strategy",
    "growth_investing_suite_strategy",
    "quality_investing_suite_strategy",
    "value_investing_suite_strategy",
    "multi_factor_suite_strategy",
    "qarp_strategy",
    "composite_value_momentum_strategy",
    "velmora_value_momentum_strategy",
    "growth_quality_strategy",
    "value_momentum_pattern_strategy",
    "multi_factor_value_strategy",
    "intrinsic_value_multi_metric_strategy",
    "margin_of_safety_target_price_strategy",
    "alternative_data_strategy",
    "event_driven_strategy",
    "on_chain_confirmation_strategy",
    "multi_factor_strategy",
    "risk_parity_strategy",
    "dual_momentum_strategy",
    "strategy_metadata",
    "strategy_defaults",
    "run_strategy",
    "get_strategy_registry",
    "get_strategy_by_id",
    "get_strategies_by_category",
    "get_all_categories",
    "get_strategy_defaults",
    "get_factor_registry",
    "get_factor_by_id",
    "get_factors_by_category",
    "get_all_factor_categories",
    "get_indicator_registry",
    "get_indicator_by_id",
    "get_indicators_by_category",
    "get_all_indicator_categories",
};
static_assert(std::size(kOrder) == 342);

consteval bool names_unique() {
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    for (std::size_t j = i + 1; j < std::size(kOrder); ++j) {
      if (sig::same_text(kOrder[i], kOrder[j])) return false;
    }
  }
  return true;
}
static_assert(names_unique(), "a module function is named twice in the module order");

// The method records in module order, built once and kept for the life of
// the process, or the reason they cannot be built: a function of the order
// that no family provides, one provided twice, or one outside the order.
struct MethodTable {
  std::vector<PyMethodDef> defs;
  std::string error;
};

const MethodTable& method_table() {
  static const auto* table = [] {
    auto* out = new MethodTable();
    std::unordered_map<std::string_view, const Binding*> provided;
    for (auto family : families::all()) {
      for (const Binding& b : family()) {
        if (!provided.emplace(b.name, &b).second && out->error.empty()) {
          out->error = "module function " + std::string(b.name) + " is bound twice";
        }
      }
    }
    static std::vector<std::string> texts;
    texts.reserve(std::size(kOrder) * 2);
    out->defs.reserve(std::size(kOrder) + 1);
    for (std::string_view name : kOrder) {
      const auto it = provided.find(name);
      if (it == provided.end()) {
        if (out->error.empty()) out->error = "no binding for module function " + std::string(name);
        continue;
      }
      const Binding& b = *it->second;
      provided.erase(it);
      texts.emplace_back(b.name);
      const char* ml_name = texts.back().c_str();
      texts.emplace_back(std::string(b.signature) + "\n--\n\n" + std::string(b.doc));
      out->defs.push_back(PyMethodDef{ml_name, b.function, b.flags, texts.back().c_str()});
    }
    if (!provided.empty() && out->error.empty()) {
      out->error = "module function " + std::string(provided.begin()->first) + " is not in the module order";
    }
    out->defs.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    return out;
  }();
  return *table;
}

int populate(PyObject* module) {
  const MethodTable& table = method_table();
  if (!table.error.empty()) {
    PyErr_SetString(PyExc_SystemError, table.error.c_str());
    return -1;
  }
  const auto& defs = table.defs;
  for (std::size_t i = 0; i + 1 < defs.size(); ++i) {
    PyRef fn(PyCMethod_New(const_cast<PyMethodDef*>(&defs[i]), nullptr, nullptr, nullptr));
    if (!fn) return -1;
    PyRef name(PyObject_GetAttrString(fn.get(), "__name__"));
    if (!name) return -1;
    if (!PyUnicode_Check(name.get())) {
      PyErr_SetString(PyExc_TypeError, "function name is not a str");
      return -1;
    }
    PyRef all(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
      if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
      PyErr_Clear();
      all = PyRef(PyList_New(0));
      if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return -1;
    }
    if (!PyList_Check(all.get())) {
      PyErr_SetString(PyExc_TypeError, "__all__ is not a list");
      return -1;
    }
    if (PyList_Append(all.get(), name.get()) < 0) return -1;
    if (PyObject_SetAttr(module, name.get(), fn.get()) < 0) return -1;
  }
  return 0;
}

int exec_module(PyObject* module) {
  if (!PyModule_Check(module)) {
    PyErr_SetString(PyExc_TypeError, "the object is not a module instance");
    return -1;
  }
  return args::guarded([&]() -> PyObject* { return populate(module) == 0 ? Py_None : nullptr; }) ? 0 : -1;
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "velmora", "", 0, nullptr, kSlots, nullptr, nullptr, nullptr,
};

}  // namespace

}  // namespace velmora

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_velmora() {
  return PyModuleDef_Init(&velmora::kModule);
}
