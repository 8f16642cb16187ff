// Ichimoku cloud strategy: buy when the close rises above the cloud top,
// sell when it falls below the cloud bottom. The cloud on a bar is formed by
// the two leading spans projected onto it.
#include <algorithm>
#include <cmath>
#include <string>

#include "indicators/momentum/ichimoku_cloud.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

struct Ichimoku {
  using Config = configs::IchimokuCloudConfig;
  static constexpr std::string_view id = "ichimoku";
  static constexpr std::string_view name = "Ichimoku Cloud Trend";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above cloud top and sell signals when price crosses below cloud "
      "bottom";
  static constexpr std::string_view bounds = R"([
		{"param_name": "short", "min": 5.0, "max": 15.0, "step": 1.0},
		{"param_name": "medium", "min": 20.0, "max": 35.0, "step": 1.0},
		{"param_name": "long", "min": 40.0, "max": 70.0, "step": 2.0},
		{"param_name": "close", "min": 20.0, "max": 35.0, "step": 1.0}
	])";

  static Config defaults() { return {9, 26, 52, 26}; }

  // The four windows are passed to the indicator unchecked (0 included).
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();
    if ((input.highs && input.highs->size() != n) || (input.lows && input.lows->size() != n)) {
      return invalid(std::string(kUnequalLengths));
    }
    const std::size_t longest = std::max({*c.short_period, *c.medium_period, *c.long_period, *c.close_period});
    if (n <= longest) {
      return invalid("Insufficient data for Ichimoku strategy: requires at least " + std::to_string(longest + 1) +
                     " points, got " + std::to_string(n));
    }

    const auto cloud = indicators_core::momentum::ichimoku_cloud(
        series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes,
        indicators_core::momentum::IchimokuCloudConfig{c.short_period, c.medium_period, c.long_period,
                                                       c.close_period});
    // Top and bottom of the cloud per bar; a NaN span gives way to the other.
    const std::size_t bars = std::min({n, cloud.ssa.size(), cloud.ssb.size()});
    indicators_core::Series top(bars), bottom(bars);
    for (std::size_t i = 0; i < bars; ++i) {
      top[i] = std::fmax(cloud.ssa[i], cloud.ssb[i]);
      bottom[i] = std::fmin(cloud.ssa[i], cloud.ssb[i]);
    }
    return crossing_signals(closes, top, bottom, n, longest);
  }
};

}  // namespace

const StrategyDescriptor& ichimoku() {
  static constexpr StrategyDescriptor d = describe<Ichimoku>();
  return d;
}

}  // namespace strategies_core::momentum
