// Chaikin money flow strategy: buy where the money flow turns positive, sell
// where it turns negative.
#include "indicators/volume/chaikin_money_flow.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/common.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// Strategy record for describe<>. run validates the inputs, computes the money flow over period
// bars, and signals on crossings of zero.
struct ChaikinMoneyFlow {
  using Config = configs::ChaikinMoneyFlowConfig;
  static constexpr std::string_view id = "chaikin_money_flow";
  static constexpr std::string_view name = "Chaikin Money Flow";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when CMF crosses above zero, sell signals when CMF crosses below zero";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const PriceVolumeBars bars = price_volume_bars(input);
    const std::size_t n = bars.closes.size();

    // Length equality is checked first. Absent highs, lows or volumes were replaced by the closes.
    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // Needs at least period + 1 bars: with period 20, at least 21.
    if (n <= period) return insufficient("Insufficient data for Chaikin Money Flow strategy");

    // The indicator result has no error path and is passed straight to the crossing helper.
    const auto cmf = indicators_core::volume::chaikin_money_flow::chaikin_money_flow(bars.highs, bars.lows,
                                                                                     bars.closes, bars.volumes, period);
    // Zero is the crossing level, and period is passed as the warm-up, so the first period bars
    // cannot signal.
    return level_crossing_signals(cmf, 0.0, n, period);
  }
};

}  // namespace

const StrategyDescriptor& chaikin_money_flow() {
  static constexpr StrategyDescriptor d = describe<ChaikinMoneyFlow>();
  return d;
}

}  // namespace strategies_core::volume
