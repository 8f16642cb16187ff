// Bump and run reversal: after a bump away from a rising lead-in line, the
// close falling back through the line sells; after one away from a falling
// line, the close rising back through it buys.
#include <limits>

#include "indicators/patterns/bump_and_run.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct BumpAndRun {
  using Config = configs::BumpAndRunConfig;
  static constexpr std::string_view id = "bump_and_run_reversal";
  static constexpr std::string_view name = "Bump and Run Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects bump and run reversals and generates signals when price returns through the trend line";
  static constexpr std::string_view bounds = R"([
		{"param_name": "leadInBars", "min": 10, "max": 40, "step": 5},
		{"param_name": "minSlope", "min": 0.0, "max": 0.01, "step": 0.0005},
		{"param_name": "bumpThreshold", "min": 0.01, "max": 0.1, "step": 0.01},
		{"param_name": "lookback", "min": 40, "max": 160, "step": 20}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::bump_and_run;
    return {d::default_lead_in_bars, d::default_min_slope, d::default_bump_threshold, d::default_lookback};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    const std::uint64_t lookback = *c.lookback;
    // A lead-in that leaves fewer than five bars of the window for the bump
    // can never mark a bar, whatever the length.
    const bool no_bump_room = std::uint64_t{*c.lead_in_bars} + 5 >= lookback;
    const std::uint64_t least = no_bump_room ? std::numeric_limits<std::uint64_t>::max() : lookback + 5;
    if (auto zeros = short_input(bars, least)) return std::move(*zeros);
    return signals_or_error(indicators_core::patterns::bump_and_run::bump_and_run(
        bars.opens, bars.highs, bars.lows, bars.closes, *c.lead_in_bars, *c.min_slope, *c.bump_threshold,
        *c.lookback));
  }
};

}  // namespace

const StrategyDescriptor& bump_and_run() {
  static constexpr StrategyDescriptor d = describe<BumpAndRun>();
  return d;
}

}  // namespace strategies_core::patterns
