// Head and shoulders reversal: a completed head and shoulders top sells, a
// completed inverse pattern buys, from the bar at which the second shoulder
// is known as a swing point.
#include "indicators/patterns/head_and_shoulders.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct HeadAndShoulders {
  using Config = configs::HeadAndShouldersConfig;
  static constexpr std::string_view id = "head_and_shoulders_reversal";
  static constexpr std::string_view name = "Head and Shoulders Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects head and shoulders (bearish) and inverse head and shoulders (bullish) patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "minDistance", "min": 3, "max": 20, "step": 1},
		{"param_name": "tolerance", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "deviation", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "minDataLength", "min": 10, "max": 50, "step": 5}
	])";

  // The strategy filters the swings by default (deviation 0.005), unlike
  // the detector on its own.
  static Config defaults() { return {5, 0.02, 0.005, 15}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    if (auto zeros = short_input(bars, *c.min_data_length)) return std::move(*zeros);
    return signals_or_error(indicators_core::patterns::head_and_shoulders::detect(
        kSwingsAsKnown, bars.opens, bars.highs, bars.lows, bars.closes, c.min_distance, c.tolerance, c.deviation));
  }
};

}  // namespace

const StrategyDescriptor& head_and_shoulders() {
  static constexpr StrategyDescriptor d = describe<HeadAndShoulders>();
  return d;
}

}  // namespace strategies_core::patterns
