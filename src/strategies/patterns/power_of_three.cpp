// Power of three (accumulation, manipulation, distribution): a false break
// below a tight range that is reclaimed and followed by a close above the
// range buys; the mirror sells. Aligning the bars to sessions is left to the
// caller.
#include "indicators/patterns/power_of_three.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct PowerOfThree {
  using Config = configs::PowerOfThreeConfig;
  static constexpr std::string_view id = "power_of_three";
  static constexpr std::string_view name = "Power of Three (AMD) Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Structural Power of Three (AMD): accumulation, manipulation trap that reclaims, then distribution; session "
      "alignment is caller-side";
  static constexpr std::string_view bounds = R"([
		{"param_name": "accumulationPeriod", "min": 10.0, "max": 60.0, "step": 5.0},
		{"param_name": "accumulationThreshold", "min": 0.005, "max": 0.05, "step": 0.005},
		{"param_name": "manipulationThreshold", "min": 0.001, "max": 0.02, "step": 0.001}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::power_of_three;
    return {d::default_accumulation_period, d::default_accumulation_threshold, d::default_manipulation_threshold,
            d::default_manipulation_bars};
  }

  // An accumulation period of 0 leaves no range to break out of: the
  // detector marks nothing and the run yields zeros.
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    return signals_or_error(indicators_core::patterns::power_of_three::power_of_three(
        bars.highs, bars.lows, bars.closes, c.accumulation_period, c.accumulation_threshold,
        c.manipulation_threshold, c.manipulation_bars));
  }
};

}  // namespace

const StrategyDescriptor& power_of_three() {
  static constexpr StrategyDescriptor d = describe<PowerOfThree>();
  return d;
}

}  // namespace strategies_core::patterns
