// Rate-of-change strategy: buy when the rate rises through the oversold
// level, sell when it falls through the overbought level.
#include "indicators/momentum/momentum_index.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Rate of change crossing its levels: rising through oversold buys and falling through overbought
// sells; only closes are read.
struct Roc {
  using Config = configs::RocConfig;
  static constexpr std::string_view id = "roc";
  static constexpr std::string_view name = "ROC Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when ROC crosses above oversold level and sell signals when ROC crosses below "
      "overbought level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "oversold", "min": -50.0, "max": -5.0, "step": 5.0},
		{"param_name": "overbought", "min": 5.0, "max": 50.0, "step": 5.0}
	])";

  static Config defaults() { return {14, 10.0, -10.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("ROC period must be between 2 and 100");
    // The test is >=, so equal levels are rejected too; any pair inside the bounds table passes,
    // since oversold tops out at -5 and overbought starts at 5.
    if (oversold >= overbought) return invalid("ROC oversold must be less than overbought");
    // At least period + 1 closes are needed: with period 14, 14 closes are insufficient and 15
    // pass.
    if (n <= period) return insufficient("Insufficient data for ROC strategy");

    auto roc = indicators_core::momentum::price_rate_of_change(
        input.closes, indicators_core::momentum::PriceRateOfChangeConfig{period});
    // Unlike the RSI strategies, the ROC indicator can fail; its error is moved into the result
    // and no signals are built.
    if (!roc) return indicator_failed(std::move(roc.error()));
    // The leading values are 0.0, not NaN: they take part in the tests.
    return rise_fall_level_signals(*roc, n, oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& roc() {
  static constexpr StrategyDescriptor d = describe<Roc>();
  return d;
}

}  // namespace strategies_core::momentum
