// KDJ strategy: the J line (3K − 2D) of the stochastic oscillator leaving its
// oversold zone upwards buys, leaving its overbought zone downwards sells.
#include <algorithm>

#include "indicators/momentum/stochastic_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// KDJ strategy. describe<Kdj>() in kdj() reads its static fields and functions.
struct Kdj {
  using Config = configs::KdjConfig;
  static constexpr std::string_view id = "kdj";
  static constexpr std::string_view name = "KDJ Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when J crosses above oversold level and sell signals when J crosses below overbought "
      "level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "period1", "min": 2.0, "max": 10.0, "step": 1.0},
		{"param_name": "period2", "min": 2.0, "max": 10.0, "step": 1.0},
		{"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 1.0},
		{"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 1.0}
	])";

  // The default periods are 14, 3 and 3, and the default levels 80 and 20, each within the bounds
  // above.
  static Config defaults() { return {14, 3, 3, 80.0, 20.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const std::uint32_t period1 = *c.period1;
    const std::uint32_t period2 = *c.period2;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period, 5u, 100u)) return invalid("KDJ period must be between 5 and 100");
    if (!within(period1, 2u, 20u)) return invalid("KDJ period1 must be between 2 and 20");
    if (!within(period2, 2u, 20u)) return invalid("KDJ period2 must be between 2 and 20");
    // Only strict ordering is accepted. Equal levels, such as 50 and 50, are refused.
    if (oversold >= overbought) return invalid("KDJ oversold must be less than overbought");
    const std::size_t n = closes.size();
    // Warm-up is period + period1. With the defaults that is 14 + 3 = 17, so 16 bars are reported
    // as insufficient.
    const std::size_t warmup = std::size_t{period} + period1;
    if (n < warmup) return insufficient("Insufficient data for KDJ strategy");
    // The oscillator has no common bars for series of different lengths.
    if (!equal_lengths({highs, lows, closes})) return invalid(std::string(kUnequalLengths));

    const auto stoch = indicators_core::momentum::stochastic_oscillator(
        highs, lows, closes, indicators_core::momentum::StochConfig{period, period1});
    // J is built only over bars where both K and D exist, so a shorter D also shortens J.
    const std::size_t m = std::min(stoch.k.size(), stoch.d.size());
    indicators_core::Series j(m);
    // J amplifies K's distance from D. For example, K 30 and D 40 give J = 90 - 80 = 10, which is
    // below the default oversold level of 20.
    for (std::size_t i = 0; i < m; ++i) j[i] = 3.0 * stoch.k[i] - 2.0 * stoch.d[i];

    // J can be shorter than n. n and the warm-up are passed separately so the signal series still
    // covers every bar.
    return rise_fall_level_signals(j, n, oversold, overbought, warmup);
  }
};

}  // namespace

// The descriptor is built once as a constant, and the reference stays valid for the whole program.
const StrategyDescriptor& kdj() {
  static constexpr StrategyDescriptor d = describe<Kdj>();
  return d;
}

}  // namespace strategies_core::trend
