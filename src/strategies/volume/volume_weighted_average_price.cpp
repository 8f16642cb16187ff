// VWAP trend strategy: buy where the close crosses above the 90-bar-block
// VWAP of the typical price, sell where it crosses below. The period sets
// only the warm-up and the bars required.
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/common.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

struct VolumeWeightedAveragePrice {
  using Config = configs::VolumeWeightedAveragePriceConfig;
  static constexpr std::string_view id = "volume_weighted_average_price";
  static constexpr std::string_view name = "Volume Weighted Average Price Trend";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above VWAP and sell signals when price crosses below VWAP";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {14}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const PriceVolumeBars bars = price_volume_bars(input);
    const std::size_t n = bars.closes.size();

    if (!within(period, 2u, 100u)) return invalid("VWAP period must be between 2 and 100");
    if (n < period) return insufficient("Insufficient data for Volume Weighted Average Price strategy");
    // Unequal series leave the average undefined; refuse them rather than
    // answer a row of zeros.
    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));

    const auto vwap = block_vwap(bars, period);
    return crossing_signals(bars.closes, vwap, n, period);
  }
};

}  // namespace

const StrategyDescriptor& volume_weighted_average_price() {
  static constexpr StrategyDescriptor d = describe<VolumeWeightedAveragePrice>();
  return d;
}

}  // namespace strategies_core::volume
