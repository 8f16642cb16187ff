// RSI2 strategy: the RSI rule with ordered, range-checked levels.
#include "indicators/momentum/rsi.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// The same closes-only RSI rule as Rsi, but with combined range checks and a required ordering of
// the two levels.
struct Rsi2 {
  using Config = configs::Rsi2Config;
  static constexpr std::string_view id = "rsi2";
  static constexpr std::string_view name = "RSI2 Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when RSI crosses above oversold level and sell signals when RSI crosses below "
      "overbought level";
  static constexpr std::string_view bounds = configs::kRsiBounds;

  static Config defaults() { return {14, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("RSI2 period must be between 2 and 100");
    // Both thresholds share one message, so the caller is not told which of the two is out of
    // range.
    if (!within(oversold, 0.0, 100.0) || !within(overbought, 0.0, 100.0)) {
      return invalid("RSI2 thresholds must be between 0 and 100");
    }
    // Equal levels fail as well: 30 and 70 pass, 50 and 50 do not.
    if (oversold >= overbought) return invalid("RSI2 oversold must be less than overbought");
    // n <= period is the same bound as Rsi's n < period + 1, so period 14 needs 15 closes.
    if (n <= period) return insufficient("Insufficient data for RSI2 strategy");

    const auto values = indicators_core::momentum::rsi(input.closes, indicators_core::momentum::RSIConfig{period});
    return rise_fall_level_signals(values, n, oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& rsi2() {
  static constexpr StrategyDescriptor d = describe<Rsi2>();
  return d;
}

}  // namespace strategies_core::momentum
