// MACD + RSI momentum: the MACD line crossing its signal line, confirmed by
// the RSI beyond a level on the same bar.
#include <algorithm>

#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/rsi.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Strategy record for describe<MacdRsi>(); its run only forwards to run_macd_rsi with the label
// that names it in the insufficient-data error.
struct MacdRsi {
  using Config = configs::RsiMacdConfig;
  static constexpr std::string_view id = "macd_rsi_momentum";
  static constexpr std::string_view name = "MACD + RSI Momentum";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "MACD + RSI momentum confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name":"macdFastPeriod","min":5.0,"max":20.0,"step":1.0},{"param_name":"macdSlowPeriod","min":20.0,"max":50.0,"step":1.0},{"param_name":"macdSignalPeriod","min":5.0,"max":20.0,"step":1.0},{"param_name":"rsiPeriod","min":5.0,"max":30.0,"step":1.0},{"param_name":"rsiOversold","min":10.0,"max":40.0,"step":5.0},{"param_name":"rsiOverbought","min":60.0,"max":90.0,"step":5.0}])";

  // Positional: RSI 14, oversold 30, overbought 70, then MACD 12, 26 and 9, in RsiMacdConfig's
  // member order.
  static Config defaults() { return {14, 30.0, 70.0, 12, 26, 9}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    return run_macd_rsi(input, c, "MACD + RSI");
  }
};

}  // namespace

StrategyResult<SignalSeries> run_macd_rsi(const StrategyInput& input, const configs::RsiMacdConfig& c,
                                          std::string_view label) {
  const std::uint32_t rsi_period = *c.rsi_period;
  const std::uint32_t slow = *c.macd_slow_period;
  const std::uint32_t signal_period = *c.macd_signal_period;
  const SeriesView closes = input.closes;
  const std::size_t n = closes.size();

  // The MACD needs slow + signal bars and the RSI its period + 1, and the longer counts: the
  // defaults give max(35, 15) = 35; the fast period is not counted.
  const std::uint64_t required = std::max(std::uint64_t{slow} + signal_period, std::uint64_t{rsi_period} + 1);
  if (n < required) return too_few(label, required, n);

  auto lines = indicators_core::momentum::macd(
      closes, indicators_core::momentum::MACDConfig{*c.macd_fast_period, slow, signal_period});
  // A MACD failure returns before the RSI is computed.
  if (!lines) return indicator_failed(std::move(lines.error()));
  const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});
  // Signals before bar required are 0; from there a MACD/signal crossing counts only with the RSI
  // strictly beyond its level, so an RSI of exactly 30 does not confirm a buy.
  return confirmed_crossings(lines->macd, lines->signal, rsi, n, required, *c.rsi_oversold, *c.rsi_overbought);
}

// Built once at compile time; the returned reference stays valid for the whole program.
const StrategyDescriptor& macd_rsi() {
  static constexpr StrategyDescriptor d = describe<MacdRsi>();
  return d;
}

}  // namespace strategies_core::composite
