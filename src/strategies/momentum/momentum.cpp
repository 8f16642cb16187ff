// Momentum strategy: buy when the price difference falls through the
// oversold level, sell when it rises through the overbought level.
#include "indicators/momentum/momentum_index.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// The level rule runs the other way from the RSI-style strategies: by the helper name and the
// description, momentum falling through oversold buys and rising through overbought sells.
struct Momentum {
  using Config = configs::MomentumConfig;
  static constexpr std::string_view id = "momentum";
  static constexpr std::string_view name = "Momentum Trend";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when momentum crosses below oversold level and sell signals when momentum crosses "
      "above overbought level";
  static constexpr std::string_view bounds = kPeriodLevelBounds;

  static Config defaults() { return {14, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const std::size_t n = input.closes.size();

    // Only the period is validated; neither level is range-checked or ordered against the other.
    if (!within(period, 2u, 100u)) return invalid("Momentum period must be between 2 and 100");
    // Unlike ROC and RSI2, a length equal to the period is accepted here: with the default period
    // of 14, 14 closes pass.
    if (n < period) return insufficient("Insufficient data for Momentum strategy");

    const auto values = indicators_core::momentum::momentum_index(
        input.closes, indicators_core::momentum::MomentumIndexConfig{period});
    // The period goes to the helper as an extra argument, which the rise-fall strategies in this
    // document do not pass.
    return fall_rise_level_signals(values, n, oversold, overbought, period);
  }
};

}  // namespace

const StrategyDescriptor& momentum() {
  static constexpr StrategyDescriptor d = describe<Momentum>();
  return d;
}

}  // namespace strategies_core::momentum
