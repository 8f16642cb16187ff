// Break of structure: buys on bullish breaks and changes of character,
// sells on bearish ones, as the structure detector marks them.
#include "indicators/patterns/break_of_structure.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct BreakOfStructure {
  using Config = configs::BreakOfStructureConfig;
  static constexpr std::string_view id = "break_of_structure";
  static constexpr std::string_view name = "Break of Structure Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Structural BOS/CHoCH: close crosses last swing high/low (horizontal) or trendline through last N swings; "
      "session alignment is caller-side";
  static constexpr std::string_view bounds = R"([
		{"param_name": "lookaround", "min": 1.0, "max": 10.0, "step": 1.0},
		{"param_name": "trendlinePoints", "min": 2.0, "max": 10.0, "step": 1.0}
	])";

  static Config defaults() { return {2, "horizontal", 3}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // Bullish breaks (+1) and changes of character (+2) both buy; their
    // mirrors both sell.
    return signals_or_error(indicators_core::patterns::break_of_structure::break_of_structure(
        bars.highs, bars.lows, bars.closes, c.lookaround, c.mode, c.trendline_points));
  }
};

}  // namespace

const StrategyDescriptor& break_of_structure() {
  static constexpr StrategyDescriptor d = describe<BreakOfStructure>();
  return d;
}

}  // namespace strategies_core::patterns
