// VWAP breakout strategy: buy where the close breaks above the VWAP raised
// by the breakout fraction, sell where it falls below the VWAP itself. Both
// levels are taken from the current bar.
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/common.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// describe<VwapBreakout>() reads these static members to build the descriptor; run produces the
// signals.
struct VwapBreakout {
  using Config = configs::VwapBreakoutConfig;
  static constexpr std::string_view id = "vwap_breakout";
  static constexpr std::string_view name = "VWAP Breakout";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above VWAP + breakout threshold, sell signals when price crosses "
      "below VWAP";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "breakoutThreshold", "min": 0.005, "max": 0.1, "step": 0.005}
	])";

  // A 14-bar period and a 1% breakout margin.
  static Config defaults() { return {14, 0.01}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double threshold = *c.breakout_threshold;
    const PriceVolumeBars bars = price_volume_bars(input);
    const std::size_t n = bars.closes.size();

    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // run accepts margins down to 0.001, below the 0.005 minimum the bounds list.
    if (!within(threshold, 0.001, 0.1)) return invalid("Breakout threshold must be between 0.001 and 0.1");
    // With period 14, at least 15 bars are needed.
    if (n <= period) return insufficient("Insufficient data for VWAP Breakout strategy");

    const auto vwap = block_vwap(bars, period);
    // With a margin of 0.01 the factor is 1.01: against a VWAP of 200, a buy needs the close to
    // cross above 202, while a sell needs it to cross below 200.
    const double factor = threshold + 1.0;
    return signals_by_rule(n, [&](std::size_t i) {
      // Bars before the period give no signal.
      if (i < period) return 0;
      // The buy test runs first, so a bar that met both tests would give a buy.
      if (crosses_above_level(bars.closes, i, factor * vwap[i])) return 1;
      if (crosses_below_level(bars.closes, i, vwap[i])) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a function-local static constexpr, built at compile time, so the returned
// reference stays valid for the whole program.
const StrategyDescriptor& vwap_breakout() {
  static constexpr StrategyDescriptor d = describe<VwapBreakout>();
  return d;
}

}  // namespace strategies_core::volume
