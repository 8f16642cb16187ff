// Warm-up calculators: one function per indicator plus the dispatcher
// `calculate_indicator_warmup` that resolves an indicator by name.
#include "indicators/warmup.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"

namespace velmora::families {
namespace {

namespace wu = indicators_core::warmup;

// Exposes the warm-up bar counts from the core warmup module to Python. Each small function
// forwards its unsigned parameters to the same-named wu function and returns the count as a Python
// int. The warmup() table gives every function its Python name and parameter list, and lets one
// function serve several names: window backs eight moving-average and statistics rows. indicator
// is the by-name path: it normalizes an optional params value and returns an object whose single
// warmup_period key holds the count.
PyObject* int_out(std::uint32_t n) { return PyLong_FromUnsignedLong(n); }

PyObject* rsi(Arg<"period", U32> period) { return int_out(wu::rsi(period)); }
PyObject* ema(Arg<"period", U32> period) { return int_out(wu::ema(period)); }
// The three periods go to wu::macd in signature order; no check here relates fast to slow.
PyObject* macd(Arg<"fast_period", U32> fast_period, Arg<"slow_period", U32> slow_period,
               Arg<"signal_period", U32> signal_period) {
  return int_out(wu::macd(fast_period, slow_period, signal_period));
}
PyObject* stochastic(Arg<"k_period", U32> k_period, Arg<"d_period", U32> d_period) {
  return int_out(wu::stochastic(k_period, d_period));
}
PyObject* williams_r(Arg<"period", U32> period) { return int_out(wu::williams_r(period)); }
// The Python parameters are named short, medium and long, but those words are C++ keywords, so the
// C++ names carry a _period suffix.
PyObject* ichimoku(Arg<"short", U32> short_period, Arg<"medium", U32> medium_period, Arg<"long", U32> long_period) {
  return int_out(wu::ichimoku(short_period, medium_period, long_period));
}
PyObject* adx(Arg<"period", U32> period) { return int_out(wu::adx(period)); }
PyObject* supertrend(Arg<"period", U32> period) { return int_out(wu::supertrend(period)); }
PyObject* chaikin_oscillator(Arg<"fast_period", U32> fast_period, Arg<"slow_period", U32> slow_period) {
  return int_out(wu::chaikin_oscillator(fast_period, slow_period));
}
PyObject* vwap(Arg<"period", U32> period) { return int_out(wu::vwap(period)); }
PyObject* obv(Arg<"period", U32> period) { return int_out(wu::obv(period)); }
// Takes no parameters; the count comes from wu::accumulation_distribution alone.
PyObject* accumulation_distribution() { return int_out(wu::accumulation_distribution()); }
// The nine values are passed to wu::kst in the same order as in the row's signature string, so the
// two lists must stay aligned.
PyObject* kst(Arg<"roc1", U32> roc1, Arg<"roc2", U32> roc2, Arg<"roc3", U32> roc3, Arg<"roc4", U32> roc4,
              Arg<"sma1", U32> sma1, Arg<"sma2", U32> sma2, Arg<"sma3", U32> sma3, Arg<"sma4", U32> sma4,
              Arg<"signal_period", U32> signal_period) {
  return int_out(wu::kst(roc1, roc2, roc3, roc4, sma1, sma2, sma3, sma4, signal_period));
}
PyObject* mfi(Arg<"period", U32> period) { return int_out(wu::mfi(period)); }
PyObject* keltner_channel(Arg<"period", U32> period) { return int_out(wu::keltner_channel(period)); }
PyObject* projection_oscillator(Arg<"period", U32> period, Arg<"smooth", U32> smooth) {
  return int_out(wu::projection_oscillator(period, smooth));
}
PyObject* chandelier_exit(Arg<"period", U32> period) { return int_out(wu::chandelier_exit(period)); }
// Takes no parameters, like accumulation_distribution.
PyObject* parabolic_sar() { return int_out(wu::parabolic_sar()); }
PyObject* bollinger_bands(Arg<"period", U32> period) { return int_out(wu::bollinger_bands(period)); }
PyObject* atr(Arg<"period", U32> period) { return int_out(wu::atr(period)); }
// One function serves the alma, hma, wma, linreg, mad, variance, correlation and percent_rank
// rows, since they all call wu::window with the period.
PyObject* window(Arg<"period", U32> period) { return int_out(wu::window(period)); }
PyObject* break_of_structure(Arg<"lookaround", U32> lookaround) { return int_out(wu::break_of_structure(lookaround)); }
PyObject* power_of_three(Arg<"accumulation_period", U32> accumulation_period,
                         Arg<"manipulation_bars", U32> manipulation_bars) {
  return int_out(wu::power_of_three(accumulation_period, manipulation_bars));
}

PyObject* indicator(Arg<"indicator_type", Text> indicator_type, Arg<"params", OptJson> params) {
  // Omitted params become an empty object, so indicator_warmup always receives an object-shaped
  // value. Given params are moved into normalize_config first.
  const JsonValue normalized = params ? convert::normalize_config(std::move(*params)) : JsonValue(JsonObject{});
  JsonObject out;
  // Unlike the per-indicator functions, the count is wrapped in an object under warmup_period
  // rather than returned as a bare int.
  out.emplace("warmup_period", JsonValue(wu::indicator_warmup(indicator_type, normalized)));
  return convert::json_to_py(JsonValue(std::move(out)));
}

}  // namespace

// Each row's string gives the Python name and parameter list of the function beside it. Only the
// last row passes a Work setting and a docstring.
std::span<const Binding> warmup() {
  return order::table<order::Family::warmup,
      order::Row<"calculate_rsi_warmup(period)", &rsi>,
      order::Row<"calculate_ema_warmup(period)", &ema>,
      order::Row<"calculate_macd_warmup(fast_period, slow_period, signal_period)", &macd>,
      order::Row<"calculate_stochastic_warmup(k_period, d_period)", &stochastic>,
      order::Row<"calculate_williams_rwarmup(period)", &williams_r>,
      order::Row<"calculate_ichimoku_warmup(short, medium, long)", &ichimoku>,
      order::Row<"calculate_adx_warmup(period)", &adx>,
      order::Row<"calculate_supertrend_warmup(period)", &supertrend>,
      order::Row<"calculate_chaikin_oscillator_warmup(fast_period, slow_period)", &chaikin_oscillator>,
      order::Row<"calculate_vwap_warmup(period)", &vwap>,
      order::Row<"calculate_obv_warmup(period)", &obv>,
      order::Row<"calculate_accumulation_distribution_warmup()", &accumulation_distribution>,
      order::Row<"calculate_kst_warmup(roc1, roc2, roc3, roc4, sma1, sma2, sma3, sma4, signal_period)", &kst>,
      order::Row<"calculate_mfi_warmup(period)", &mfi>,
      order::Row<"calculate_keltner_channel_warmup(period)", &keltner_channel>,
      order::Row<"calculate_projection_oscillator_warmup(period, smooth)", &projection_oscillator>,
      order::Row<"calculate_chandelier_exit_warmup(period)", &chandelier_exit>,
      order::Row<"calculate_parabolic_sar_warmup()", &parabolic_sar>,
      order::Row<"calculate_bollinger_bands_warmup(period)", &bollinger_bands>,
      order::Row<"calculate_atr_warmup(period)", &atr>,
      order::Row<"calculate_alma_warmup(period)", &window>,
      order::Row<"calculate_hma_warmup(period)", &window>,
      order::Row<"calculate_wma_warmup(period)", &window>,
      order::Row<"calculate_linreg_warmup(period)", &window>,
      order::Row<"calculate_mad_warmup(period)", &window>,
      order::Row<"calculate_variance_warmup(period)", &window>,
      order::Row<"calculate_correlation_warmup(period)", &window>,
      order::Row<"calculate_percent_rank_warmup(period)", &window>,
      order::Row<"calculate_break_of_structure_warmup(lookaround)", &break_of_structure>,
      order::Row<"calculate_power_of_three_warmup(accumulation_period, manipulation_bars)", &power_of_three>,
      order::Row<"calculate_indicator_warmup(indicator_type, params=None)", &indicator, Work::light,
                 "Warmup required for an arbitrary indicator, resolved by name + params dict.">>();
}

}  // namespace velmora::families
