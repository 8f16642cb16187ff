// Bollinger Bands + RSI: the close crossing back above the lower band with an
// oversold RSI buys; crossing back below the upper band with an overbought
// RSI sells.
#include <algorithm>

#include "indicators/momentum/rsi.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Buys when the close crosses back above the lower Bollinger band while the RSI is at or below
// rsiOversold. Sells when the close crosses back below the upper band while the RSI is at or above
// rsiOverbought. Only closes are read: both indicators are computed from them, and signals_by_rule
// evaluates each bar once the longer of the two periods has passed.
struct BbRsi {
  using Config = configs::BbRsiConfig;
  static constexpr std::string_view id = "bb_rsi_breakout";
  static constexpr std::string_view name = "Bollinger Bands + RSI Breakout";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Bollinger Bands + RSI breakout confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name": "bbPeriod", "min": 5.0, "max": 50.0, "step": 1.0}, {"param_name": "bbStdDev", "min": 1.0, "max": 3.0, "step": 0.1}, {"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "rsiOversold", "min": 10.0, "max": 40.0, "step": 5.0}, {"param_name": "rsiOverbought", "min": 60.0, "max": 90.0, "step": 5.0}])";

  static Config defaults() { return {20, 2.0, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t bb_period = *c.bb_period;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.rsi_oversold;
    const double overbought = *c.rsi_overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // The longer period sets the minimum length; with defaults 20 and 14 it is 20, so at least 21
    // bars are needed.
    const std::uint64_t longest = std::max(bb_period, rsi_period);
    if (n <= longest) return too_few("BB-RSI", longest + 1, n);

    // bb_std_dev is passed to the band calculation as given; a failure there is returned below.
    auto bands = indicators_core::volatility::bollinger_bands::bb(
        closes, indicators_core::volatility::BBConfig{bb_period, *c.bb_std_dev});
    if (!bands) return indicator_failed(std::move(bands.error()));
    const SeriesView upper = bands->upper;
    const SeriesView lower = bands->lower;
    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});

    return signals_by_rule(n, [&](std::size_t i) {
      // Indices up to and including longest give 0, so with the defaults the first possible signal
      // is at index 21.
      if (i <= longest) return 0;
      // The buy test runs first, so a bar meeting both rules yields 1.
      if (crosses_above(closes, lower, i) && value_at(rsi, i) <= oversold) return 1;
      if (crosses_below(closes, upper, i) && value_at(rsi, i) >= overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& bb_rsi() {
  static constexpr StrategyDescriptor d = describe<BbRsi>();
  return d;
}

}  // namespace strategies_core::composite
