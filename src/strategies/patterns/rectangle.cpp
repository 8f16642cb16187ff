// Rectangle breakout: after a clear move into a flat range between two
// horizontal lines, a close leaving the range in the same direction signals
// (+1 above the upper line after a rise, -1 below the lower line after a
// fall).
#include "indicators/patterns/rectangle.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// A state-free set of static members, turned into a descriptor by describe<> below.
struct Rectangle {
  using Config = configs::RectangleConfig;
  static constexpr std::string_view id = "rectangle_breakout";
  static constexpr std::string_view name = "Rectangle Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects rectangle continuation patterns and generates breakout/breakdown signals";
  // The six entries follow the field order that defaults() and RectangleOptions use.
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 2, "max": 6, "step": 1},
		{"param_name": "slopeTolerance", "min": 0.0, "max": 0.005, "step": 0.0001},
		{"param_name": "minSpread", "min": 0.0, "max": 0.05, "step": 0.005},
		{"param_name": "lookback", "min": 60, "max": 240, "step": 20},
		{"param_name": "trendBars", "min": 10, "max": 50, "step": 5},
		{"param_name": "minTrend", "min": 0.01, "max": 0.1, "step": 0.01}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::rectangle;
    return {d::default_min_points, d::default_slope_tolerance, d::default_min_spread,
            d::default_lookback,   d::default_trend_bars,      d::default_min_trend};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace rc = indicators_core::patterns::rectangle;
    const Bars bars(input);
    // The lookback window plus the trend bars that precede it, plus 5 bars: a lookback of 60 with
    // 10 trend bars needs 75 bars, and the largest values in bounds need 240 + 50 + 5 = 295.
    const std::uint64_t least = std::uint64_t{*c.lookback} + std::uint64_t{*c.trend_bars} + 5;
    if (auto zeros = short_input(bars, least)) return std::move(*zeros);
    // The fields are filled by position, so reordering the config or RectangleOptions would shift
    // values without any compile error where neighbouring fields share a type, such as the slope
    // tolerance and minimum spread doubles.
    const rc::RectangleOptions options{*c.min_points, *c.slope_tolerance, *c.min_spread,
                                       *c.lookback,   *c.trend_bars,      *c.min_trend};
    // The detector's series, or its error, is returned through signals_or_error with no further
    // filtering.
    return signals_or_error(rc::rectangle(bars.opens, bars.highs, bars.lows, bars.closes, options));
  }
};

}  // namespace

// Built once as a constant, so the returned reference stays valid for the whole program.
const StrategyDescriptor& rectangle() {
  static constexpr StrategyDescriptor d = describe<Rectangle>();
  return d;
}

}  // namespace strategies_core::patterns
