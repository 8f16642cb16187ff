// Rounding reversal: a rounding bottom (saucer) completing with an upward
// break buys, a rounding top (dome) completing with a downward break sells;
// the bottom is tested first.
#include "indicators/patterns/rounding.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// A state-free set of static members, turned into a descriptor by describe<> below.
struct Rounding {
  using Config = configs::RoundingConfig;
  static constexpr std::string_view id = "rounding_reversal";
  static constexpr std::string_view name = "Rounding Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects rounding bottom (saucer) and rounding top (dome) reversal patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "curvatureTolerance", "min": 0.0, "max": 0.05, "step": 0.005},
		{"param_name": "lookback", "min": 40, "max": 200, "step": 20}
	])";

  // A curvature tolerance of 0.01 and a lookback of 120 bars; the length check in run then asks
  // for 122 bars.
  static Config defaults() { return {0.01, 120}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace rd = indicators_core::patterns::rounding;
    const Bars bars(input);
    // The lookback is widened to 64 bits before 2 is added, so even the largest lookback in
    // bounds, 200, gives a plain threshold of 202.
    if (auto zeros = short_input(bars, std::uint64_t{*c.lookback} + 2)) return std::move(*zeros);
    // As in the diamond strategy, true selects bottoms and false selects tops.
    const auto bottoms = rd::rounding_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.curvature_tolerance,
                                               true, *c.lookback);
    // Bottoms are detected first here, so a bottoms error stops the run before the tops are
    // scanned.
    if (!bottoms) return indicator_failed(bottoms.error());
    const auto tops = rd::rounding_internal(bars.opens, bars.highs, bars.lows, bars.closes, *c.curvature_tolerance,
                                            false, *c.lookback);
    if (!tops) return indicator_failed(tops.error());
    // Bottoms lead the merge, matching the order in which they were detected.
    return merge_signals(*bottoms, *tops);
  }
};

}  // namespace

// Built once as a constant, so the returned reference stays valid for the whole program.
const StrategyDescriptor& rounding() {
  static constexpr StrategyDescriptor d = describe<Rounding>();
  return d;
}

}  // namespace strategies_core::patterns
