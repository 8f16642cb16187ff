// ADX + RSI trend momentum: while the ADX shows a trend, an oversold RSI buys
// and an overbought RSI sells, on every bar the levels hold.
#include <algorithm>

#include "indicators/momentum/rsi.hpp"
#include "indicators/trend/adx.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Signals by ADX trend strength and RSI level. On a bar whose ADX exceeds trendThreshold, an RSI
// below oversold gives 1 and one above overbought gives -1; every other bar gets 0. run reads the
// five config values, checks that highs and lows match the close count and that enough bars exist,
// computes both indicators, then applies the rule bar by bar through signals_by_rule. A signal
// repeats on each bar its condition holds, instead of firing once.
struct AdxRsi {
  using Config = configs::AdxRsiConfig;
  static constexpr std::string_view id = "adx_rsi_trend_momentum";
  static constexpr std::string_view name = "ADX + RSI Trend Momentum";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Combine ADX trend + RSI momentum";
  static constexpr std::string_view bounds =
      R"([{"param_name": "adxPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "trendThreshold", "min": 20.0, "max": 40.0, "step": 1.0}, {"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 5.0}, {"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 5.0}])";

  static Config defaults() { return {14, 25.0, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // The config fields are dereferenced without a check, so each must hold a value when run is
    // called.
    const std::uint32_t adx_period = *c.adx_period;
    const double threshold = *c.trend_threshold;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // Highs or lows whose length differs from the closes are rejected before any indicator runs.
    if (differs(input.highs, n) || differs(input.lows, n)) return invalid(std::string(kHighsLowsCloses));
    // The ADX settles over two of its periods.
    const std::uint64_t warmup = 2 * std::uint64_t{adx_period};
    // With the defaults, warmup is 28 and the RSI needs 15 bars, so at least 28 bars are required.
    const std::uint64_t required = std::max(warmup, std::uint64_t{rsi_period} + 1);
    if (n < required) return too_few("ADX + RSI", required, n);

    auto trend = indicators_core::trend::adx::adx(series_or_closes(input.highs, input),
                                                  series_or_closes(input.lows, input), closes,
                                                  indicators_core::trend::adx::ADXConfig{adx_period});
    // An ADX failure is returned as the strategy error; the RSI result is used without a check.
    if (!trend) return indicator_failed(std::move(trend.error()));
    const SeriesView adx = trend->adx;
    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});

    return signals_by_rule(n, [&](std::size_t i) {
      // Bars before warmup give 0. The negated comparison also gives 0 when the ADX value is NaN,
      // since NaN > threshold is false.
      if (i < warmup || !(value_at(adx, i) > threshold)) return 0;
      // Oversold is tested first; with oversold below overbought, at most one of the two can hold.
      if (value_at(rsi, i) < oversold) return 1;
      if (value_at(rsi, i) > overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& adx_rsi() {
  static constexpr StrategyDescriptor d = describe<AdxRsi>();
  return d;
}

}  // namespace strategies_core::composite
