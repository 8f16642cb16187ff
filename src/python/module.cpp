// Module definition, the table of module functions and module execution.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "python/args.hpp"
#include "python/families.hpp"

namespace velmora {

namespace {

struct Row {
  std::string_view signature;  // "rsi(closings, config=None)": name and parameter list
  std::string_view doc;
};

// Every module function in the order it is added to the module and __all__.
constexpr Row kFunctions[] = {
    {"calculate_rsi_warmup(period)", ""},
    {"calculate_ema_warmup(period)", ""},
    {"calculate_macd_warmup(fast_period, slow_period, signal_period)", ""},
    {"calculate_stochastic_warmup(k_period, d_period)", ""},
    {"calculate_williams_rwarmup(period)", ""},
    {"calculate_ichimoku_warmup(short, medium, long)", ""},
    {"calculate_adx_warmup(period)", ""},
    {"calculate_supertrend_warmup(period)", ""},
    {"calculate_chaikin_oscillator_warmup(fast_period, slow_period)", ""},
    {"calculate_vwap_warmup(period)", ""},
    {"calculate_obv_warmup(period)", ""},
    {"calculate_accumulation_distribution_warmup()", ""},
    {"calculate_kst_warmup(roc1, roc2, roc3, roc4, sma1, sma2, sma3, sma4, signal_period)", ""},
    {"calculate_mfi_warmup(period)", ""},
    {"calculate_keltner_channel_warmup(period)", ""},
    {"calculate_projection_oscillator_warmup(period, smooth)", ""},
    {"calculate_chandelier_exit_warmup(period)", ""},
    {"calculate_parabolic_sar_warmup()", ""},
    {"calculate_bollinger_bands_warmup(period)", ""},
    {"calculate_atr_warmup(period)", ""},
    {"calculate_alma_warmup(period)", ""},
    {"calculate_hma_warmup(period)", ""},
    {"calculate_wma_warmup(period)", ""},
    {"calculate_linreg_warmup(period)", ""},
    {"calculate_mad_warmup(period)", ""},
    {"calculate_variance_warmup(period)", ""},
    {"calculate_correlation_warmup(period)", ""},
    {"calculate_percent_rank_warmup(period)", ""},
    {"calculate_break_of_structure_warmup(lookaround)", ""},
    {"calculate_power_of_three_warmup(accumulation_period, manipulation_bars)", ""},
    {"calculate_indicator_warmup(indicator_type, params=None)", "Warmup required for an arbitrary indicator, resolved by name + params dict."},
    {"cointegration(values1, values2, config=None)", ""},
    {"correlation(values1, values2, config=None)", ""},
    {"pearson_correlation(values1, values2, config=None)", ""},
    {"percent_rank(values, config=None)", ""},
    {"percentile_linear_interpolation(values, config=None)", ""},
    {"percentile_nearest_rank(values, config=None)", ""},
    {"value_when(condition, source, config=None)", ""},
    {"advance_decline_line(advances, declines)", ""},
    {"mcclellan_oscillator(advances, declines)", ""},
    {"awesome_oscillator(highs, lows, config=None)", ""},
    {"chaikin_oscillator(highs, lows, closings, volumes, config=None)", ""},
    {"cmo(highs, lows, closings, volumes, config=None)", ""},
    {"ichimoku_cloud(highs, lows, closings, config=None)", ""},
    {"ichimoku(highs, lows, closings, config=None)", ""},
    {"kst(prices, config=None)", ""},
    {"larsson(highs, lows)", ""},
    {"macd(closes, config=None)", ""},
    {"momentum_index(prices, config=None)", ""},
    {"percentage_price_oscillator(prices, config=None)", ""},
    {"pvo(volumes, config=None)", ""},
    {"percentage_volume_oscillator(volumes, config=None)", ""},
    {"price_rate_of_change(values, config=None)", ""},
    {"qstick(opens, closes, config=None)", ""},
    {"rsi(closings, config=None)", ""},
    {"stochastic_oscillator(highs, lows, closes, config=None)", ""},
    {"ultimate_oscillator(highs, lows, closings, config=None)", ""},
    {"uo(highs, lows, closings, config=None)", ""},
    {"williams_r(highs, lows, closings, config=None)", ""},
    {"cup_and_handle(opens, highs, lows, closes, cup_depth, handle_retracement, min_duration)", ""},
    {"double_bottom(opens, highs, lows, closes, tolerance, min_separation, lookaround)", ""},
    {"double_top(opens, highs, lows, closes, tolerance, min_separation, lookaround)", ""},
    {"elliott_wave(opens, highs, lows, closes, wave2_retracement, wave4_retracement, wave3_min_extension, min_wave_separation, lookaround, retracement_tolerance)", ""},
    {"bullish_engulfing(opens, highs, lows, closes)", ""},
    {"bearish_engulfing(opens, highs, lows, closes)", ""},
    {"flags_pennants(opens, highs, lows, closes, pole_length, consolidation_bars, breakout_threshold)", ""},
    {"head_and_shoulders(opens, highs, lows, closes, min_distance, tolerance, deviation)", ""},
    {"find_peaks(values, lookaround)", ""},
    {"find_troughs(values, lookaround)", ""},
    {"linear_regression(points)", ""},
    {"zig_zag_filter(values, deviation)", ""},
    {"stars(opens, highs, lows, closes, body_ratio_threshold, gap_threshold)", ""},
    {"triangles(opens, highs, lows, closes, min_points, tolerance, convergence_tolerance)", ""},
    {"wedges(opens, highs, lows, closes, min_points=None, slope_tolerance=None, lookback=None)", ""},
    {"break_of_structure(highs, lows, closes, lookaround=None, mode=None, trendline_points=None)", ""},
    {"power_of_three(highs, lows, closes, accumulation_period=None, accumulation_threshold=None, manipulation_threshold=None, manipulation_bars=None)", ""},
    {"absolute_price_oscillator(closes, fast_period=None, slow_period=None)", ""},
    {"adx(highs, lows, closings, config=None)", ""},
    {"alma(values, config=None)", ""},
    {"aroon(highs, lows, config=None)", ""},
    {"balance_of_power(opens, highs, lows, closes)", ""},
    {"cci(highs, lows, closings, config=None)", ""},
    {"chande_forecast_oscillator(values)", ""},
    {"dema(values, period=None)", ""},
    {"ema(values, period=None)", ""},
    {"hma(values, period=None)", ""},
    {"kama(values, config=None)", ""},
    {"kaufman_efficiency_ratio(values, period=None)", ""},
    {"linreg(values, config=None)", ""},
    {"mass_index(highs, lows, ema_period=None, mi_period=None)", ""},
    {"moving_max(values, period=None)", ""},
    {"moving_min(values, period=None)", ""},
    {"moving_sum(values, period=None)", ""},
    {"parabolic_sar(highs, lows, closings, config=None)", ""},
    {"pivot_points(high, low, close)", ""},
    {"fibonacci_pivot_points(high, low, close)", ""},
    {"camarilla_pivot_points(high, low, close)", ""},
    {"random_index(highs, lows, closings, r_period=None, k_period=None, d_period=None)", ""},
    {"rma(values, period=None)", ""},
    {"rolling_moving_average(values, period=None)", ""},
    {"since(values)", ""},
    {"sma(values, period=None)", ""},
    {"smoothed_moving_average(values, period=None)", ""},
    {"super_trend(highs, lows, closes, period=None, multiplier=None)", ""},
    {"tema(values, period=None)", ""},
    {"tma(values, period=None)", ""},
    {"classify_market_trend(market_data, trailing_period_length=None)", ""},
    {"trix(values, period=None)", ""},
    {"typical_price(highs, lows, closes)", ""},
    {"vortex(highs, lows, closings, period=None)", ""},
    {"vwma(closes, volumes, period=None)", ""},
    {"wma(values, period=None)", ""},
    {"ab(highs, lows, closings, period=None, multiplier=None)", ""},
    {"acceleration_bands(highs, lows, closings, period=None, multiplier=None)", ""},
    {"annualized_volatility(returns, periods=None)", ""},
    {"atr(highs, lows, closings, config=None)", ""},
    {"average_true_range(highs, lows, closings, config=None)", ""},
    {"bb(closings, config=None)", ""},
    {"bollinger_bands(closings, config=None)", ""},
    {"bbw(bb, period=None)", ""},
    {"bollinger_bands_width(bb, period=None)", ""},
    {"ce(highs, lows, closings, period=None)", ""},
    {"chandelier_exit(highs, lows, closings, period=None)", ""},
    {"dev(values, config=None)", ""},
    {"mean_absolute_deviation(values, config=None)", ""},
    {"dc(closings, period=None)", ""},
    {"donchian_channel(closings, period=None)", ""},
    {"kc(highs, lows, closings, period=None)", ""},
    {"keltner_channel(highs, lows, closings, period=None)", ""},
    {"max_drawdown(values, period)", ""},
    {"mstd(values, config=None)", ""},
    {"moving_standard_deviation(values, config=None)", ""},
    {"po(highs, lows, closings, period=None, smooth=None)", ""},
    {"projection_oscillator(highs, lows, closings, period=None, smooth=None)", ""},
    {"tr(highs, lows, closings)", ""},
    {"true_range(highs, lows, closings)", ""},
    {"ttm_squeeze(highs, lows, closes, bb_period, bb_std_dev, kc_period)", ""},
    {"ulcer_index(values, period=None)", ""},
    {"variance(values, config=None)", ""},
    {"rolling_variance(values, config=None)", ""},
    {"z_score(values, config=None)", ""},
    {"tarsel_ribbons(highs, lows, closes, config=None)", ""},
    {"tarsel_width_percentile(highs, lows, closes, config=None)", ""},
    {"twp(highs, lows, closes, config)", ""},
    {"tarsel_momentum_oscillator(highs, lows, closes, config=None)", ""},
    {"tmo(highs, lows, closes, config)", ""},
    {"accumulation_distribution(highs, lows, closings, volumes)", ""},
    {"ad(highs, lows, closings, volumes)", ""},
    {"anchored_vwap(highs, lows, closings, volumes, anchor_index=None)", ""},
    {"chaikin_money_flow(highs, lows, closings, volumes, period=None)", ""},
    {"cmf(highs, lows, closings, volumes, period=None)", ""},
    {"ease_of_movement(highs, lows, volumes, period=None)", ""},
    {"emv(highs, lows, volumes, period=None)", ""},
    {"force_index(closings, volumes, config=None)", ""},
    {"fi(closings, volumes, config=None)", ""},
    {"mfi(highs, lows, closings, volumes, config=None)", ""},
    {"money_flow_index(highs, lows, closings, volumes, config=None)", ""},
    {"negative_volume_index(closings, volumes, start=None)", ""},
    {"nvi(closings, volumes, start=None)", ""},
    {"obv(closings, volumes)", ""},
    {"on_balance_volume(closings, volumes)", ""},
    {"volume_price_trend(closings, volumes)", ""},
    {"vpt(closings, volumes)", ""},
    {"volume_profile(highs, lows, volumes, bins=None)", ""},
    {"volume_surge(volumes, config=None)", ""},
    {"vs(volumes, config=None)", ""},
    {"vwap(highs, lows, closings, volumes, config=None)", ""},
    {"volume_weighted_average_price(highs, lows, closings, volumes, config=None)", ""},
    {"altman_z_score(fundamentals)", ""},
    {"analyst_rating_momentum(fundamentals, period=None)", ""},
    {"analyst_target_upside(fundamentals, prices)", ""},
    {"asset_turnover(fundamentals)", ""},
    {"book_value_per_share(fundamentals)", ""},
    {"cash_to_market_cap(fundamentals)", ""},
    {"cost_growth_yo_y(fundamentals)", ""},
    {"current_ratio(fundamentals)", ""},
    {"debt_service_coverage_ratio(fundamentals)", ""},
    {"debt_to_assets(fundamentals)", ""},
    {"debt_to_equity(fundamentals)", ""},
    {"dividend_coverage_ratio(fundamentals)", ""},
    {"dividend_payout_ratio(fundamentals)", ""},
    {"dividend_positive_10_years(fundamentals)", ""},
    {"earnings_yield(fundamentals)", ""},
    {"ebitda_margin(fundamentals)", ""},
    {"ebitdar(fundamentals)", ""},
    {"enterprise_value_to_ebitda(fundamentals)", ""},
    {"epsgrowth(fundamentals)", ""},
    {"eps_growth_10_year(fundamentals)", ""},
    {"eps_growth_qo_q(fundamentals)", ""},
    {"five_y_revenue_growth_per_share(fundamentals)", ""},
    {"free_cash_flow_growth(fundamentals)", ""},
    {"free_cash_flow_margin(fundamentals)", ""},
    {"free_cash_flow_yield(fundamentals)", ""},
    {"gross_margin(fundamentals)", ""},
    {"growth_eps(fundamentals)", ""},
    {"historical_volatility_vs_beta(fundamentals)", ""},
    {"interest_coverage(fundamentals)", ""},
    {"magic_formula(fundamentals)", ""},
    {"margin_of_safety(fundamentals, prices)", ""},
    {"market_cap_value(fundamentals)", ""},
    {"net_debt_to_ebitda(fundamentals)", ""},
    {"net_debt_to_ebitdar(fundamentals)", ""},
    {"net_margin(fundamentals)", ""},
    {"operating_profit_margin(fundamentals)", ""},
    {"owner_earnings(fundamentals)", ""},
    {"piotroski_f_score(fundamentals)", ""},
    {"price_to_affo(fundamentals, prices)", ""},
    {"price_to_book(fundamentals)", ""},
    {"price_to_book_ratio(fundamentals)", ""},
    {"price_to_earnings(fundamentals, prices)", ""},
    {"price_to_earnings_ratio(fundamentals)", ""},
    {"price_to_free_cash_flow(fundamentals)", ""},
    {"price_to_sales(fundamentals)", ""},
    {"quality_of_earnings_index(fundamentals)", ""},
    {"r_and_d_to_revenue(fundamentals)", ""},
    {"reit_dividend_safety(fundamentals)", ""},
    {"retained_earnings(fundamentals)", ""},
    {"return_on_assets(fundamentals)", ""},
    {"return_on_equity(fundamentals)", ""},
    {"return_on_invested_capital(fundamentals)", ""},
    {"revenue_growth_cagr(fundamentals, period=None)", ""},
    {"revenue_growth_yo_y(fundamentals)", ""},
    {"revenue_seasonality(fundamentals)", ""},
    {"share_count_growth(fundamentals)", ""},
    {"shareholder_yield(fundamentals)", ""},
    {"tangible_asset_ratio(fundamentals)", ""},
    {"wacc(fundamentals)", ""},
    {"working_capital(fundamentals)", ""},
    {"working_capital_turnover(fundamentals)", ""},
    {"nvt_ratio(on_chain_data)", ""},
    {"staking_ratio(on_chain_data)", ""},
    {"prediction_market_odds(prediction_data)", ""},
    {"earnings_surprise(reports)", ""},
    {"eps_avg(fundamentals, periods=None)", ""},
    {"eps_growth_cagr(fundamentals, period=None)", ""},
    {"eps_positive_count(fundamentals, periods=None)", ""},
    {"dividend_yield(fundamentals, prices)", ""},
    {"active_address_growth(on_chain_data, period=None)", ""},
    {"exchange_flow_momentum(on_chain_data, period=None)", ""},
    {"odds_momentum(prediction_data, period=None)", ""},
    {"value_strategy(factors, config=None)", ""},
    {"classic_value_strategy(factors, config=None)", ""},
    {"quality_strategy(factors, config=None)", ""},
    {"peg_strategy(factors, config=None)", ""},
    {"altman_z_score_strategy(factors, config=None)", ""},
    {"piotroski_strategy(factors, config=None)", ""},
    {"benjamin_graham_strategy(points, config=None)", ""},
    {"bill_miller_strategy(points, config=None)", ""},
    {"john_templeton_strategy(points, config=None)", ""},
    {"walter_schloss_strategy(points, config=None)", ""},
    {"free_cash_flow_analysis_strategy(points, config=None)", ""},
    {"wacc_vs_roic_spread_strategy(points, config=None)", ""},
    {"ev_ebitda_fair_value_strategy(points, config=None)", ""},
    {"cash_burn_runway_strategy(points, config=None)", ""},
    {"debt_ebitdar_stress_test_strategy(points, config=None)", ""},
    {"ev_fcf_10yr_band_strategy(points, config=None)", ""},
    {"ev_revenue_multiples_strategy(points, config=None)", ""},
    {"ev_sales_fair_value_strategy(points, config=None)", ""},
    {"interest_coverage_buffer_strategy(points, config=None)", ""},
    {"net_cash_position_toggle_strategy(points, config=None)", ""},
    {"normal_pe_future_fair_value_strategy(points, config=None)", ""},
    {"ocf_coverage_dividends_strategy(points, config=None)", ""},
    {"price_sales_fair_value_strategy(points, config=None)", ""},
    {"price_to_owner_earnings_strategy(points, config=None)", ""},
    {"quick_ratio_stress_test_strategy(points, config=None)", ""},
    {"return_of_capital_vs_growth_strategy(points, config=None)", ""},
    {"working_capital_health_strategy(points, config=None)", ""},
    {"capex_discipline_strategy(points, config=None)", ""},
    {"cash_conversion_cycle_analysis_strategy(points, config=None)", ""},
    {"cash_conversion_cycle_check_strategy(points, config=None)", ""},
    {"charlie_munger_strategy(points, config=None)", ""},
    {"philip_fisher_strategy(points, config=None)", ""},
    {"dupont_roe_strategy(points, config=None)", ""},
    {"return_on_capital_strategy(points, config=None)", ""},
    {"operating_margin_strategy(points, config=None)", ""},
    {"earnings_quality_analysis_strategy(points, config=None)", ""},
    {"ebitda_margin_strategy(points, config=None)", ""},
    {"gross_profit_analysis_strategy(points, config=None)", ""},
    {"operating_cashflow_analysis_strategy(points, config=None)", ""},
    {"operating_leverage_trend_strategy(points, config=None)", ""},
    {"five_year_margin_expansion_strategy(points, config=None)", ""},
    {"ebitda_growth_vs_competition_strategy(points, config=None)", ""},
    {"eps_vs_fcf_divergence_strategy(points, config=None)", ""},
    {"expense_surprise_detector_strategy(points, config=None)", ""},
    {"revenue_assets_efficiency_strategy(points, config=None)", ""},
    {"revenue_diversification_proxy_strategy(points, config=None)", ""},
    {"revenue_per_employee_strategy(points, config=None)", ""},
    {"rnd_intensity_tracker_strategy(points, config=None)", ""},
    {"roic_durability_sweep_strategy(points, config=None)", ""},
    {"working_capital_efficiency_strategy(points, config=None)", ""},
    {"earnings_growth_vs_competition_strategy(points, config=None)", ""},
    {"revenue_growth_analysis_strategy(points, config=None)", ""},
    {"sustainable_growth_rate_strategy(points, config=None)", ""},
    {"earnings_reinvestment_rate_strategy(points, config=None)", ""},
    {"top_quartile_strategy(points, config=None)", ""},
    {"qoq_revenue_momentum_strategy(points, config=None)", ""},
    {"revenue_growth_vs_competitors_strategy(points, config=None)", ""},
    {"revenue_growth_vs_competition_strategy(points, config=None)", ""},
    {"revenue_volatility_score_strategy(points, config=None)", ""},
    {"seasonality_index_revenue_strategy(points, config=None)", ""},
    {"management_earnings_call_tone_analysis_strategy(points, config=None)", ""},
    {"earnings_call_revenue_analysis_strategy(points, config=None)", ""},
    {"high_yield_reit_strategy(points, config=None)", ""},
    {"dividend_strategy(points, config=None)", ""},
    {"dividend_growth_consistency_strategy(points, config=None)", ""},
    {"solvency_strategy(points, config=None)", ""},
    {"magic_formula_strategy(points, config=None)", ""},
    {"joel_greenblatt_strategy(points, config=None)", ""},
    {"growth_investing_suite_strategy(points, config=None)", ""},
    {"quality_investing_suite_strategy(points, config=None)", ""},
    {"value_investing_suite_strategy(points, config=None)", ""},
    {"multi_factor_suite_strategy(points, config=None)", ""},
    {"qarp_strategy(points, prices, config=None)", ""},
    {"composite_value_momentum_strategy(points, prices, config=None)", ""},
    {"velmora_value_momentum_strategy(points, prices, config=None)", ""},
    {"growth_quality_strategy(points, prices, config=None)", ""},
    {"value_momentum_pattern_strategy(points, prices, config=None)", ""},
    {"multi_factor_value_strategy(points, prices, config=None)", ""},
    {"intrinsic_value_multi_metric_strategy(points, prices, config=None)", ""},
    {"margin_of_safety_target_price_strategy(points, prices, config=None)", ""},
    {"alternative_data_strategy(on_chain_data, prediction_data, config=None)", ""},
    {"event_driven_strategy(prediction_data, prices, config=None)", ""},
    {"on_chain_confirmation_strategy(on_chain_data, prices, config=None)", ""},
    {"multi_factor_strategy(value_factors, quality_factors, momentum_factors, prices, config=None)", ""},
    {"risk_parity_strategy(closes, config=None)", ""},
    {"dual_momentum_strategy(closes, config=None)", ""},
    {"strategy_metadata(name)", ""},
    {"strategy_defaults(name)", ""},
    {"run_strategy(id, input, config=None)", "Run a registered technical strategy, chosen by id, on one unified OHLCV input.\n\n`input` is a dict with a required `closes` list plus the optional `opens`,\n`highs`, `lows`, `volumes` and `timestamps`; `config` is an optional dict\nwhose snake_case keys are normalised to the camelCase config field names."},
    {"get_strategy_registry()", ""},
    {"get_strategy_by_id(id)", ""},
    {"get_strategies_by_category(category)", ""},
    {"get_all_categories()", ""},
    {"get_strategy_defaults()", "Return the defaults of every registered technical strategy, keyed by id."},
    {"get_factor_registry()", ""},
    {"get_factor_by_id(id)", ""},
    {"get_factors_by_category(category)", ""},
    {"get_all_factor_categories()", ""},
    {"get_indicator_registry()", ""},
    {"get_indicator_by_id(id)", ""},
    {"get_indicators_by_category(category)", ""},
    {"get_all_indicator_categories()", ""},
};
static_assert(std::size(kFunctions) == 342);

Signature parse(std::string_view line) {
  Signature sig;
  const auto open = line.find('(');
  sig.name = line.substr(0, open);
  std::string_view rest = line.substr(open + 1, line.size() - open - 2);
  while (!rest.empty()) {
    const auto comma = rest.find(", ");
    std::string_view p = rest.substr(0, comma);
    const bool optional = p.ends_with("=None");
    if (optional) p.remove_suffix(5);
    sig.params.emplace_back(p);
    if (!optional) sig.required = sig.params.size();
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 2);
  }
  return sig;
}

const std::unordered_map<std::string_view, Signature>& signatures() {
  static const auto* table = [] {
    auto* m = new std::unordered_map<std::string_view, Signature>();
    for (const auto& row : kFunctions) {
      Signature s = parse(row.signature);
      m->emplace(s.name, std::move(s));
    }
    return m;
  }();
  return *table;
}

// The method records, built once and kept for the life of the process. A row
// that no binding family provides keeps a null entry; module execution then
// refuses to load.
const std::vector<PyMethodDef>& method_table() {
  static const auto* defs = [] {
    std::unordered_map<std::string_view, const Binding*> provided;
    for (auto family : families::all()) {
      for (const Binding& b : family()) provided.emplace(b.name, &b);
    }
    static std::vector<std::string> texts;
    texts.reserve(std::size(kFunctions) * 2);
    auto* out = new std::vector<PyMethodDef>();
    out->reserve(std::size(kFunctions) + 1);
    for (const auto& row : kFunctions) {
      const Signature& sig = signatures().at(parse(row.signature).name);
      texts.emplace_back(sig.name);
      const char* name = texts.back().c_str();
      texts.emplace_back(std::string(row.signature) + "\n--\n\n" + std::string(row.doc));
      const char* doc = texts.back().c_str();
      const auto it = provided.find(sig.name);
      PyMethodDef def{name, nullptr, 0, doc};
      if (it != provided.end()) {
        def.ml_meth = it->second->function;
        def.ml_flags = it->second->flags;
      }
      out->push_back(def);
    }
    out->push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    return out;
  }();
  return *defs;
}

int populate(PyObject* module) {
  const auto& defs = method_table();
  for (std::size_t i = 0; i + 1 < defs.size(); ++i) {
    if (defs[i].ml_meth == nullptr) {
      PyErr_Format(PyExc_SystemError, "no binding for module function %s", defs[i].ml_name);
      return -1;
    }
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

const Signature* signature_of(std::string_view name) {
  const auto& m = signatures();
  const auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace velmora

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_velmora() {
  return PyModuleDef_Init(&velmora::kModule);
}
