// Aroon strategy: Aroon Up rising through the overbought level (a fresh high
// after a stretch without one) buys; Aroon Down falling through the oversold
// level (a long stretch without a fresh low) sells.
#include "indicators/trend/aroon.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

struct Aroon {
  using Config = configs::AroonConfig;
  static constexpr std::string_view id = "aroon";
  static constexpr std::string_view name = "Aroon Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when Aroon Up crosses over overbought level and sell signals when Aroon Down crosses "
      "under oversold level";
  static constexpr std::string_view bounds = kPeriodLevelBounds;

  static Config defaults() { return {14, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    // The closes only stand in for absent highs or lows.
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period, 2u, 100u)) return invalid("Aroon period must be between 2 and 100");
    const std::size_t m = highs.size();
    if (m < period) return insufficient("Insufficient data for Aroon strategy");

    auto r = indicators_core::trend::aroon::aroon(highs, lows, indicators_core::trend::aroon::AroonConfig{period});
    if (!r) return indicator_failed(std::move(r.error()));
    return signals_by_rule(m, [&](std::size_t i) {
      if (i < period) return 0;
      if (crosses_above_level(r->up, i, overbought)) return 1;
      if (crosses_below_level(r->down, i, oversold)) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& aroon() {
  static constexpr StrategyDescriptor d = describe<Aroon>();
  return d;
}

}  // namespace strategies_core::trend
