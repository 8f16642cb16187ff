// Diamond reversal: a diamond bottom breaking out upwards buys, a diamond
// top breaking down sells; the bottom is tested first.
#include "indicators/patterns/diamond.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// Like the other pattern strategies, it is a state-free bundle of static members that describe<>
// turns into a descriptor.
struct Diamond {
  using Config = configs::DiamondConfig;
  static constexpr std::string_view id = "diamond_reversal";
  static constexpr std::string_view name = "Diamond Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Detects diamond top and diamond bottom reversal patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 1, "max": 4, "step": 1},
		{"param_name": "tolerance", "min": 0.0, "max": 0.005, "step": 0.0001},
		{"param_name": "breakoutThreshold", "min": 0.0, "max": 0.02, "step": 0.001},
		{"param_name": "lookback", "min": 60, "max": 240, "step": 20}
	])";

  // In field order: 2 points, tolerance 0.0005, breakout threshold 0.0 and a lookback of 150, each
  // inside its range in bounds.
  static Config defaults() { return {2, 0.0005, 0.0, 150}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace dm = indicators_core::patterns::diamond;
    const Bars bars(input);
    // The lookback is widened to 64 bits before 10 is added, so the sum cannot wrap; the default
    // lookback of 150 gives a threshold of 160 bars.
    if (auto zeros = short_input(bars, std::uint64_t{*c.lookback} + 10)) return std::move(*zeros);
    // The boolean selects the variant: false is passed here for tops and true below for bottoms.
    const auto tops = dm::diamond_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.tolerance,
                                           *c.breakout_threshold, false, *c.min_points, *c.lookback);
    // Tops are detected before bottoms, so a tops error is reported even if the bottoms run would
    // also fail; the bottoms run is skipped in that case.
    if (!tops) return indicator_failed(tops.error());
    const auto bottoms = dm::diamond_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.tolerance,
                                              *c.breakout_threshold, true, *c.min_points, *c.lookback);
    if (!bottoms) return indicator_failed(bottoms.error());
    // The order of the merge is the reverse of the order of detection: bottoms come first here
    // even though tops were computed first.
    return merge_signals(*bottoms, *tops);
  }
};

}  // namespace

const StrategyDescriptor& diamond() {
  static constexpr StrategyDescriptor d = describe<Diamond>();
  return d;
}

}  // namespace strategies_core::patterns
