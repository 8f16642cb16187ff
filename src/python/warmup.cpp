// Warm-up calculators: one function per indicator plus the dispatcher
// `calculate_indicator_warmup` that resolves an indicator by name.
#include "indicators/warmup.hpp"
#include "python/families.hpp"

namespace velmora::families {
namespace {

namespace wu = indicators_core::warmup;

PyObject* int_out(std::uint32_t n) { return PyLong_FromUnsignedLong(n); }

PyObject* rsi(U32 period) { return int_out(wu::rsi(period)); }
PyObject* ema(U32 period) { return int_out(wu::ema(period)); }
PyObject* macd(U32 fast_period, U32 slow_period, U32 signal_period) {
  return int_out(wu::macd(fast_period, slow_period, signal_period));
}
PyObject* stochastic(U32 k_period, U32 d_period) { return int_out(wu::stochastic(k_period, d_period)); }
PyObject* williams_r(U32 period) { return int_out(wu::williams_r(period)); }
PyObject* ichimoku(U32 short_period, U32 medium_period, U32 long_period) {
  return int_out(wu::ichimoku(short_period, medium_period, long_period));
}
PyObject* adx(U32 period) { return int_out(wu::adx(period)); }
PyObject* supertrend(U32 period) { return int_out(wu::supertrend(period)); }
PyObject* chaikin_oscillator(U32 fast_period, U32 slow_period) {
  return int_out(wu::chaikin_oscillator(fast_period, slow_period));
}
PyObject* vwap(U32 period) { return int_out(wu::vwap(period)); }
PyObject* obv(U32 period) { return int_out(wu::obv(period)); }
PyObject* accumulation_distribution() { return int_out(wu::accumulation_distribution()); }
PyObject* kst(U32 roc1, U32 roc2, U32 roc3, U32 roc4, U32 sma1, U32 sma2, U32 sma3, U32 sma4, U32 signal_period) {
  return int_out(wu::kst(roc1, roc2, roc3, roc4, sma1, sma2, sma3, sma4, signal_period));
}
PyObject* mfi(U32 period) { return int_out(wu::mfi(period)); }
PyObject* keltner_channel(U32 period) { return int_out(wu::keltner_channel(period)); }
PyObject* projection_oscillator(U32 period, U32 smooth) { return int_out(wu::projection_oscillator(period, smooth)); }
PyObject* chandelier_exit(U32 period) { return int_out(wu::chandelier_exit(period)); }
PyObject* parabolic_sar() { return int_out(wu::parabolic_sar()); }
PyObject* bollinger_bands(U32 period) { return int_out(wu::bollinger_bands(period)); }
PyObject* atr(U32 period) { return int_out(wu::atr(period)); }
PyObject* window(U32 period) { return int_out(wu::window(period)); }
PyObject* break_of_structure(U32 lookaround) { return int_out(wu::break_of_structure(lookaround)); }
PyObject* power_of_three(U32 accumulation_period, U32 manipulation_bars) {
  return int_out(wu::power_of_three(accumulation_period, manipulation_bars));
}

PyObject* indicator(Text indicator_type, OptJson params) {
  const JsonValue normalized = params ? convert::normalize_config(std::move(*params)) : JsonValue(JsonObject{});
  JsonObject out;
  out.emplace("warmup_period", JsonValue(wu::indicator_warmup(indicator_type, normalized)));
  return convert::json_to_py(JsonValue(std::move(out)));
}

}  // namespace

std::span<const Binding> warmup() {
  static const Binding table[] = {
      bind<"calculate_rsi_warmup", &rsi>(),
      bind<"calculate_ema_warmup", &ema>(),
      bind<"calculate_macd_warmup", &macd>(),
      bind<"calculate_stochastic_warmup", &stochastic>(),
      bind<"calculate_williams_rwarmup", &williams_r>(),
      bind<"calculate_ichimoku_warmup", &ichimoku>(),
      bind<"calculate_adx_warmup", &adx>(),
      bind<"calculate_supertrend_warmup", &supertrend>(),
      bind<"calculate_chaikin_oscillator_warmup", &chaikin_oscillator>(),
      bind<"calculate_vwap_warmup", &vwap>(),
      bind<"calculate_obv_warmup", &obv>(),
      bind<"calculate_accumulation_distribution_warmup", &accumulation_distribution>(),
      bind<"calculate_kst_warmup", &kst>(),
      bind<"calculate_mfi_warmup", &mfi>(),
      bind<"calculate_keltner_channel_warmup", &keltner_channel>(),
      bind<"calculate_projection_oscillator_warmup", &projection_oscillator>(),
      bind<"calculate_chandelier_exit_warmup", &chandelier_exit>(),
      bind<"calculate_parabolic_sar_warmup", &parabolic_sar>(),
      bind<"calculate_bollinger_bands_warmup", &bollinger_bands>(),
      bind<"calculate_atr_warmup", &atr>(),
      bind<"calculate_alma_warmup", &window>(),
      bind<"calculate_hma_warmup", &window>(),
      bind<"calculate_wma_warmup", &window>(),
      bind<"calculate_linreg_warmup", &window>(),
      bind<"calculate_mad_warmup", &window>(),
      bind<"calculate_variance_warmup", &window>(),
      bind<"calculate_correlation_warmup", &window>(),
      bind<"calculate_percent_rank_warmup", &window>(),
      bind<"calculate_break_of_structure_warmup", &break_of_structure>(),
      bind<"calculate_power_of_three_warmup", &power_of_three>(),
      bind<"calculate_indicator_warmup", &indicator>(),
  };
  return table;
}

}  // namespace velmora::families
