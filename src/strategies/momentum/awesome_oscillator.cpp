// Awesome oscillator strategy: buy when it rises above zero, sell when it
// falls below zero.
#include "indicators/momentum/awesome_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Static metadata plus a run function; describe reads them at compile time to build the descriptor
// returned below.
struct AwesomeOscillator {
  using Config = configs::AwesomeOscillatorConfig;
  static constexpr std::string_view id = "awesome_oscillator";
  static constexpr std::string_view name = "Awesome Oscillator Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when AO crosses above zero and sell signals when AO crosses below zero";
  // Optimisation ranges are narrower than what run accepts: the fast period spans 3 to 10 here but
  // 2 to 100 in run.
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 3.0, "max": 10.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 20.0, "max": 50.0, "step": 1.0}
	])";

  // Braced in field order, this sets fast period 5 and slow period 34.
  static Config defaults() { return {5, 34}; }

  // Runs over the highs (or the closes standing in for them); with both
  // highs and lows given the closes are not read.
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(fast, 2u, 100u)) return invalid("Awesome Oscillator fast period must be between 2 and 100");
    if (!within(slow, 5u, 200u)) return invalid("Awesome Oscillator slow period must be between 5 and 200");
    if (fast >= slow) return invalid("Awesome Oscillator fast period must be less than slow period");
    // The input must have more bars than the slow period, so with the default 34 the fewest
    // accepted is 35 highs. This check runs before the length check, so short input reports
    // insufficient data even when the lows differ in length.
    if (highs.size() <= slow) return insufficient("Insufficient data for Awesome Oscillator strategy");
    if (lows.size() != highs.size()) return invalid("Highs and lows arrays must have the same length");

    auto ao = indicators_core::momentum::awesome_oscillator(
        highs, lows, indicators_core::momentum::AwesomeOscillatorConfig{fast, slow});
    if (!ao) return indicator_failed(std::move(ao.error()));
    // Zero is both the rising and the falling level, and the output has one signal per high.
    return rise_fall_level_signals(*ao, highs.size(), 0.0, 0.0);
  }
};

}  // namespace

// The descriptor is a function-local constant, so every call returns the same object.
const StrategyDescriptor& awesome_oscillator() {
  static constexpr StrategyDescriptor d = describe<AwesomeOscillator>();
  return d;
}

}  // namespace strategies_core::momentum
