// Island reversal: an island entered by a gap up and left by a gap down
// sells on the gap-down bar; the mirror buys on the gap-up bar.
#include "indicators/patterns/island_reversal.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// A state-free set of static members, turned into a descriptor by describe<> below.
struct IslandReversal {
  using Config = configs::IslandReversalConfig;
  static constexpr std::string_view id = "island_reversal";
  static constexpr std::string_view name = "Island Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects island reversals and generates signals on the covering gap";
  // The two ranges meet at 5, so the minimum and maximum island sizes may be equal.
  static constexpr std::string_view bounds = R"([
		{"param_name": "minIslandBars", "min": 1, "max": 5, "step": 1},
		{"param_name": "maxIslandBars", "min": 5, "max": 30, "step": 5}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::island_reversal;
    return {d::default_min_island_bars, d::default_max_island_bars};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // The threshold is fixed at 3 and does not depend on the island sizes: a bar before the
    // island, a single island bar and a bar after it are the fewest that can hold an island.
    if (auto zeros = short_input(bars, 3)) return std::move(*zeros);
    // Both sizes are unwrapped here, unlike the detectors in other files that take the config
    // fields as they are.
    return signals_or_error(indicators_core::patterns::island_reversal::island_reversal(
        bars.opens, bars.highs, bars.lows, bars.closes, *c.min_island_bars, *c.max_island_bars));
  }
};

}  // namespace

// Built once as a constant, so the returned reference stays valid for the whole program.
const StrategyDescriptor& island_reversal() {
  static constexpr StrategyDescriptor d = describe<IslandReversal>();
  return d;
}

}  // namespace strategies_core::patterns
