// Ease of movement strategy: buy where the smoothed ease of movement turns
// positive, sell where it turns negative. The bars are those of the highs;
// the closes only stand in for an absent series.
#include "indicators/volume/ease_of_movement.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// The static members are read by describe<EaseOfMovement>() below to build the strategy's
// descriptor, and run is the entry point that descriptor exposes; the struct holds no per-instance
// state.
struct EaseOfMovement {
  using Config = configs::EaseOfMovementConfig;
  static constexpr std::string_view id = "ease_of_movement";
  static constexpr std::string_view name = "Ease of Movement";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when EOM crosses above zero, sell signals when EOM crosses below zero";
  static constexpr std::string_view bounds = kPeriodBounds;

  // A 14-bar period, which passes the 5 to 50 check in run.
  static Config defaults() { return {14}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = highs.size();

    // Lengths are checked before the period, so unequal series are reported even when the period
    // is also out of range.
    if (!equal_lengths({highs, lows, volumes})) return invalid(std::string(kUnequalLengths));
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // The period must be shorter than the series: with period 14, 14 bars are refused and 15 pass.
    if (n <= period) return insufficient("Insufficient data for Ease of Movement strategy");

    const auto emv = indicators_core::volume::ease_of_movement::ease_of_movement(highs, lows, volumes, period);
    // Zero is the crossing level, and the period is passed on as the bars before the first signal.
    return level_crossing_signals(emv, 0.0, n, period);
  }
};

}  // namespace

// The descriptor is a function-local static constexpr, built at compile time, so the returned
// reference stays valid for the whole program.
const StrategyDescriptor& ease_of_movement() {
  static constexpr StrategyDescriptor d = describe<EaseOfMovement>();
  return d;
}

}  // namespace strategies_core::volume
