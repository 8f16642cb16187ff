// Double top and bottom reversal: the close breaking above a double bottom's
// neckline buys, breaking below a double top's neckline sells; the bottom is
// tested first. A pattern counts from the bar at which its second extreme is
// known as a swing point.
#include "indicators/patterns/double_top_bottom.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct DoubleTopBottom {
  using Config = configs::DoubleTopBottomConfig;
  static constexpr std::string_view id = "double_top_bottom_reversal";
  static constexpr std::string_view name = "Double Top/Bottom Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects double top (bearish) and double bottom (bullish) reversal patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "minDistance", "min": 5, "max": 50, "step": 1},
		{"param_name": "tolerance", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "lookaround", "min": 1, "max": 5, "step": 1}
	])";

  static Config defaults() { return {10, 0.03, 2}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace dt = indicators_core::patterns::double_top_bottom;
    const Bars bars(input);
    if (auto zeros = short_input(bars, 2 * std::uint64_t{*c.min_distance})) return std::move(*zeros);
    const auto bottoms = dt::detect(false, kSwingsAsKnown, bars.opens, bars.highs, bars.lows, bars.closes, c.tolerance,
                                    c.min_distance, c.lookaround);
    if (!bottoms) return indicator_failed(bottoms.error());
    const auto tops = dt::detect(true, kSwingsAsKnown, bars.opens, bars.highs, bars.lows, bars.closes, c.tolerance,
                                 c.min_distance, c.lookaround);
    if (!tops) return indicator_failed(tops.error());
    return merge_signals(*bottoms, *tops);
  }
};

}  // namespace

const StrategyDescriptor& double_top_bottom() {
  static constexpr StrategyDescriptor d = describe<DoubleTopBottom>();
  return d;
}

}  // namespace strategies_core::patterns
