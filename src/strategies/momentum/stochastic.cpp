// Stochastic strategy: %K rising back through the oversold level buys,
// falling back through the overbought level sells.
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Reads highs, lows and closes but signals on the %K line only; the D period is validated and
// passed to the indicator, yet %D takes no part in the signals.
struct Stochastic {
  using Config = configs::StochasticConfig;
  static constexpr std::string_view id = "stochastic";
  static constexpr std::string_view name = "Stochastic Oscillator Momentum";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when %K crosses above oversold level and sell signals when %K crosses below "
      "overbought level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "kPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "dPeriod", "min": 2.0, "max": 10.0, "step": 1.0},
		{"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 1.0},
		{"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 1.0}
	])";

  static Config defaults() { return {14, 3, 80.0, 20.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t k_period = *c.k_period;
    const std::uint32_t d_period = *c.d_period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;
    // highs and lows are resolved before validation, so the length checks below cover whatever
    // series series_or_closes returns.
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(k_period, 2u, 100u)) return invalid("Stochastic K period must be between 2 and 100");
    // D has a tighter upper bound than K, 50 instead of 100.
    if (!within(d_period, 2u, 50u)) return invalid("Stochastic D period must be between 2 and 50");
    // The two levels are not ordered against each other here, unlike Williams %R and the Ultimate
    // Oscillator.
    if (!within(oversold, 0.0, 100.0) || !within(overbought, 0.0, 100.0)) {
      return invalid("Stochastic thresholds must be between 0 and 100");
    }
    // One bar beyond both windows is required: with K 14 and D 3 that is 18 bars in every series.
    const std::size_t need = std::size_t{k_period} + d_period + 1;
    // Length is tested before equality, so input that is both short and unequal reports
    // insufficient data rather than unequal lengths.
    if (closes.size() < need || highs.size() < need || lows.size() < need) {
      return insufficient("Insufficient data for Stochastic strategy");
    }
    // Series of different lengths have no common bars to compare.
    if (!equal_lengths({highs, lows, closes})) return invalid(std::string(kUnequalLengths));

    const auto stoch = indicators_core::momentum::stochastic_oscillator(
        highs, lows, closes, indicators_core::momentum::StochConfig{k_period, d_period});
    // The length of highs is passed, which equals that of closes once the equality check has
    // passed.
    return rise_fall_level_signals(stoch.k, highs.size(), oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& stochastic() {
  static constexpr StrategyDescriptor d = describe<Stochastic>();
  return d;
}

}  // namespace strategies_core::momentum
