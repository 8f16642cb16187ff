// CCI strategy: buy when the index falls through the oversold level, sell
// when it rises through the overbought level.
#include "indicators/trend/cci.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Same shape as the other strategy records: metadata read by describe, plus a run over highs, lows
// and closes.
struct Cci {
  using Config = configs::CciConfig;
  static constexpr std::string_view id = "cci";
  static constexpr std::string_view name = "CCI Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when CCI crosses below oversold level and sell signals when CCI crosses above "
      "overbought level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 30.0, "step": 1.0},
		{"param_name": "oversold", "min": -150.0, "max": -80.0, "step": 10.0},
		{"param_name": "overbought", "min": 80.0, "max": 150.0, "step": 10.0}
	])";

  // CciConfig lists overbought before oversold, so this sets period 20, overbought 100 and
  // oversold -100.
  static Config defaults() { return {20, 100.0, -100.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    // Closes are taken as given; only highs and lows fall back to the closes.
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period, 2u, 100u)) return invalid("CCI period must be between 2 and 100");
    // The levels are only checked for order, not range, and equal levels are refused.
    if (oversold >= overbought) return invalid("CCI oversold must be less than overbought");
    // The default period of 20 needs at least 21 bars. Array lengths are compared only after this
    // check.
    if (highs.size() <= period) return insufficient("Insufficient data for CCI strategy");
    if (!equal_lengths({highs, lows, closes})) return invalid("All price arrays must have the same length");

    auto cci = indicators_core::trend::cci::cci(highs, lows, closes, indicators_core::trend::cci::CCIConfig{period});
    if (!cci) return indicator_failed(std::move(cci.error()));
    // Oversold is the level whose downward crossing buys and overbought the one whose upward
    // crossing sells. The output has one signal per close.
    return fall_rise_level_signals(*cci, closes.size(), oversold, overbought);
  }
};

}  // namespace

// Built once as a constant and returned by reference.
const StrategyDescriptor& cci() {
  static constexpr StrategyDescriptor d = describe<Cci>();
  return d;
}

}  // namespace strategies_core::momentum
