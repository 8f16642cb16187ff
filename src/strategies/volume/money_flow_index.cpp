// Money flow index strategy: buy where the index falls through the oversold
// level, sell where it rises through the overbought level. The index keeps
// the indicator's own window of 14 bars; the strategy's period sets only the
// warm-up and the bars required.
#include "indicators/volume/mfi.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/common.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// describe<MoneyFlowIndex>() reads these static members to build the descriptor; run does the
// signalling.
struct MoneyFlowIndex {
  using Config = configs::MoneyFlowIndexConfig;
  static constexpr std::string_view id = "money_flow_index";
  static constexpr std::string_view name = "Money Flow Index";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when MFI crosses below oversold level, sell signals when MFI crosses above overbought "
      "level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 1.0},
		{"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 1.0}
	])";

  // Levels of 20 and 80 sit inside the 10 to 40 and 60 to 90 ranges the bounds list, which are
  // narrower than the 0 to 100 range run checks.
  static Config defaults() { return {14, 20.0, 80.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    // Gathers the four price and volume series into one bundle; its closes set the bar count.
    const PriceVolumeBars bars = price_volume_bars(input);
    const std::size_t n = bars.closes.size();

    // Lengths are checked first, so unequal series are reported even when a parameter is also out
    // of range.
    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // Both levels share one condition and one message, so the error does not say which level
    // failed.
    if (!within(oversold, 0.0, 100.0) || !within(overbought, 0.0, 100.0)) {
      return invalid("MFI thresholds must be between 0 and 100");
    }
    // With period 14, at least 15 bars are needed; this test and the warm-up below are the only
    // uses of the period.
    if (n <= period) return insufficient("Insufficient data for Money Flow Index strategy");

    // The arguments go in high, low, close, volume order.
    const auto mfi = indicators_core::volume::mfi::mfi(bars.highs, bars.lows, bars.closes, bars.volumes);
    // With the defaults, a buy comes where the index falls through 20 and a sell where it rises
    // through 80. Bars before the period give no signal.
    return fall_rise_level_signals(mfi, n, oversold, overbought, period);
  }
};

}  // namespace

const StrategyDescriptor& money_flow_index() {
  static constexpr StrategyDescriptor d = describe<MoneyFlowIndex>();
  return d;
}

}  // namespace strategies_core::volume
