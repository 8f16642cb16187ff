// Cup and handle breakout: the first close above a completed handle buys.
// The pattern is bullish only; the strategy never sells. A cup counts from
// the bar at which its bottom and right rim are known.
#include "indicators/patterns/cup_and_handle.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// Holds no state: every member is static, and the type itself is handed to describe<> in a
// constant expression at the bottom of the file.
struct CupAndHandle {
  using Config = configs::CupAndHandleConfig;
  static constexpr std::string_view id = "cup_and_handle_breakout";
  static constexpr std::string_view name = "Cup and Handle Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Detects bullish continuation cup and handle pattern";
  // The three entries follow the order of the values that defaults() returns: cup depth, handle
  // retracement, then minimum duration.
  static constexpr std::string_view bounds = R"([
		{"param_name": "cupDepth", "min": 0.05, "max": 0.3, "step": 0.01},
		{"param_name": "handleRetracement", "min": 0.1, "max": 0.5, "step": 0.05},
		{"param_name": "minDuration", "min": 10, "max": 50, "step": 5}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::cup_and_handle;
    return {d::default_cup_depth, d::default_handle_retracement, d::default_min_duration};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // The minimum duration is also the length that short_input checks the bars against; when it
    // hands back a series, that series is returned and the detector is never called.
    if (auto zeros = short_input(bars, *c.min_duration)) return std::move(*zeros);
    const auto marks = indicators_core::patterns::cup_and_handle::detect(
        kSwingsAsKnown, bars.opens, bars.highs, bars.lows, bars.closes, c.cup_depth, c.handle_retracement,
        c.min_duration);
    if (!marks) return indicator_failed(marks.error());
    const SeriesView m = *marks;
    // A mark above 0.5 becomes +1 and anything else becomes 0, so -1 never appears: a mark of 1.0
    // gives 1, 0.0 gives 0, and a NaN mark also gives 0 because the comparison is false.
    return signals_by_rule(m.size(), [&](std::size_t i) { return m[i] > 0.5 ? 1 : 0; });
  }
};

}  // namespace

const StrategyDescriptor& cup_and_handle() {
  // Built once as a constant, so the returned reference stays valid for the whole program.
  static constexpr StrategyDescriptor d = describe<CupAndHandle>();
  return d;
}

}  // namespace strategies_core::patterns
