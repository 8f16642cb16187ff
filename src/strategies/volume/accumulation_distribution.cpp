// Accumulation/distribution strategy: over a span of `period` bars, the line
// and the close rising together is a buy; exactly one of them rising is a
// divergence and a sell.
#include "indicators/volume/accumulation_distribution.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/common.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// Strategy record for describe<>. run validates the inputs, computes the A/D line once, and
// compares each bar with the bar period bars earlier.
struct AccumulationDistribution {
  using Config = configs::AccumulationDistributionConfig;
  static constexpr std::string_view id = "accumulation_distribution";
  static constexpr std::string_view name = "Accumulation/Distribution Line";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when AD line and price are both increasing, sell signals on divergence between AD and "
      "price";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Read as size_t, so the range check below is instantiated for size_t.
    const std::size_t period = *c.period;
    const PriceVolumeBars bars = price_volume_bars(input);
    const std::size_t n = bars.closes.size();

    // Lengths are checked before anything else. Absent series are replaced by the closes, so only
    // the series that were supplied can differ.
    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
    if (!within<std::size_t>(period, 5, 50)) return invalid("Period must be between 5 and 50");
    // Needs at least period + 1 bars so that bar period has a bar period back: with 20, at least
    // 21 bars.
    if (n <= period) return insufficient("Insufficient data for Accumulation/Distribution strategy");

    // There is no error path here: the line is used directly, indexed like the closes.
    const auto ad =
        indicators_core::volume::accumulation_distribution(bars.highs, bars.lows, bars.closes, bars.volumes);
    return signals_by_rule(n, [&](std::size_t i) {
      // The first period bars have nothing to compare with, so they give 0.
      if (i < period) return 0;
      // Strict comparisons: an unchanged value counts as not rising. Example: A/D up and close
      // unchanged is a sell (-1), and both falling is 0.
      const bool ad_up = ad[i] > ad[i - period];
      const bool price_up = bars.closes[i] > bars.closes[i - period];
      if (ad_up && price_up) return 1;
      if (ad_up != price_up) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& accumulation_distribution() {
  static constexpr StrategyDescriptor d = describe<AccumulationDistribution>();
  return d;
}

}  // namespace strategies_core::volume
