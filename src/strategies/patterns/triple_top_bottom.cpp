// Triple top and bottom reversal: the first close above a triple bottom's
// range buys, the first close below a triple top's range sells; the bottom
// is tested first. A pattern counts from the bar at which its third extreme
// is known as a swing point.
#include "indicators/patterns/triple_top_bottom.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct TripleTopBottom {
  using Config = configs::TripleTopBottomConfig;
  static constexpr std::string_view id = "triple_top_bottom_reversal";
  static constexpr std::string_view name = "Triple Top/Bottom Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Detects triple top and triple bottom reversal patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "tolerance", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "minSeparation", "min": 3, "max": 20, "step": 1},
		{"param_name": "lookaround", "min": 1, "max": 5, "step": 1}
	])";

  static Config defaults() { return {0.03, 8, 2}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace tt = indicators_core::patterns::triple_top_bottom;
    const Bars bars(input);
    const auto tops = tt::triple_top_bottom_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.tolerance,
                                                     false, *c.min_separation, *c.lookaround, kSwingsAsKnown);
    if (!tops) return indicator_failed(tops.error());
    const auto bottoms = tt::triple_top_bottom_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.tolerance,
                                                        true, *c.min_separation, *c.lookaround, kSwingsAsKnown);
    if (!bottoms) return indicator_failed(bottoms.error());
    return merge_signals(*bottoms, *tops);
  }
};

}  // namespace

const StrategyDescriptor& triple_top_bottom() {
  static constexpr StrategyDescriptor d = describe<TripleTopBottom>();
  return d;
}

}  // namespace strategies_core::patterns
