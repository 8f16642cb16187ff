// Broadening formation breakout: a close crossing above the rising
// resistance line of an expanding range buys, one crossing below its falling
// support line sells.
#include "indicators/patterns/broadening.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// Reads opens, highs, lows and closes; the bounds list minPoints and lookback as integers and
// tolerance as a fraction in steps of 0.0001.
struct Broadening {
  using Config = configs::BroadeningConfig;
  static constexpr std::string_view id = "broadening_breakout";
  static constexpr std::string_view name = "Broadening Formation Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects broadening (expanding range) formations and generates breakout signals";
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 2, "max": 6, "step": 1},
		{"param_name": "tolerance", "min": 0.0, "max": 0.01, "step": 0.0001},
		{"param_name": "lookback", "min": 60, "max": 240, "step": 20}
	])";

  // Defaults come from the indicator's own constants, so the strategy and the indicator agree on
  // them.
  static Config defaults() {
    namespace d = indicators_core::patterns::broadening;
    return {d::default_min_points, d::default_tolerance, d::default_lookback};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // Below lookback + 5 bars, short_input yields a ready result that is returned without running
    // the detector, e.g. with lookback 60 the count is 65; the sum is formed in 64 bits.
    if (auto zeros = short_input(bars, std::uint64_t{*c.lookback} + 5)) return std::move(*zeros);
    // signals_or_error turns the detector's result into signals or passes its error on.
    return signals_or_error(indicators_core::patterns::broadening::broadening(
        bars.opens, bars.highs, bars.lows, bars.closes, *c.min_points, *c.tolerance, *c.lookback));
  }
};

}  // namespace

const StrategyDescriptor& broadening() {
  static constexpr StrategyDescriptor d = describe<Broadening>();
  return d;
}

}  // namespace strategies_core::patterns
