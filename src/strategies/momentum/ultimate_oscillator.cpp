// Ultimate oscillator strategy: buy when it rises through the oversold
// level, sell when it falls through the overbought level.
#include <algorithm>

#include "indicators/momentum/ultimate_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Combines three windows over highs, lows and closes into one oscillator; rising through oversold
// buys, falling through overbought sells.
struct UltimateOscillator {
  using Config = configs::UltimateOscillatorConfig;
  static constexpr std::string_view id = "ultimate_oscillator";
  static constexpr std::string_view name = "Ultimate Oscillator Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when UO crosses above oversold level and sell signals when UO crosses below "
      "overbought level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period1", "min": 5.0, "max": 10.0, "step": 1.0},
		{"param_name": "period2", "min": 10.0, "max": 20.0, "step": 1.0},
		{"param_name": "period3", "min": 20.0, "max": 40.0, "step": 1.0},
		{"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 5.0},
		{"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 5.0}
	])";

  static Config defaults() { return {7, 14, 28, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t p1 = *c.period1;
    const std::uint32_t p2 = *c.period2;
    const std::uint32_t p3 = *c.period3;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    // Each window must lie within 2 to 100 before their order is looked at.
    if (!within(p1, 2u, 100u) || !within(p2, 2u, 100u) || !within(p3, 2u, 100u)) {
      return invalid("Ultimate Oscillator periods must be between 2 and 100");
    }
    // Strictly ascending: 7, 14, 28 passes, while 7, 7, 28 fails because equal windows are
    // rejected.
    if (!(p1 < p2 && p2 < p3)) return invalid("Ultimate Oscillator periods must be in ascending order");
    if (!within(oversold, 0.0, 100.0) || !within(overbought, 0.0, 100.0)) {
      return invalid("Ultimate Oscillator thresholds must be between 0 and 100");
    }
    // Equal levels are rejected; the bounds table keeps oversold at most 40 and overbought at
    // least 60, so tuned pairs always pass.
    if (oversold >= overbought) return invalid("Ultimate Oscillator oversold must be less than overbought");
    // More bars than the largest window are needed: with 28 as the largest, 29 bars is the least;
    // only highs is measured, and lengths are compared just after.
    if (highs.size() <= std::max({p1, p2, p3})) {
      return insufficient("Insufficient data for Ultimate Oscillator strategy");
    }
    // Checked after the data length, so input that is unequal and also short reports insufficient
    // data.
    if (!equal_lengths({highs, closes, lows})) return invalid("All price arrays must have the same length");

    const auto uo = indicators_core::momentum::ultimate_oscillator(
        highs, lows, closes, indicators_core::momentum::UltimateOscillatorConfig{p1, p2, p3});
    // closes.size() is the bar count, equal to the other two series after the check above.
    return rise_fall_level_signals(uo, closes.size(), oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& ultimate_oscillator() {
  static constexpr StrategyDescriptor d = describe<UltimateOscillator>();
  return d;
}

}  // namespace strategies_core::momentum
