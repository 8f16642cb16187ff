// Williams %R strategy: %R rising back through the oversold level buys,
// falling back through the overbought level sells.
#include "indicators/momentum/williams_r.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Both levels are negative for %R; rising through oversold buys and falling through overbought
// sells.
struct WilliamsR {
  using Config = configs::WilliamsRConfig;
  static constexpr std::string_view id = "williams_r";
  static constexpr std::string_view name = "Williams %R Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when Williams %R crosses above oversold level and sell signals when Williams %R "
      "crosses below overbought level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "oversold", "min": -90.0, "max": -70.0, "step": 1.0},
		{"param_name": "overbought", "min": -30.0, "max": -10.0, "step": 1.0}
	])";

  static Config defaults() { return {14, -20.0, -80.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period, 2u, 100u)) return invalid("Williams %R period must be between 2 and 100");
    // Levels must lie between -100 and 0, mirroring the 0 to 100 bounds of the other oscillators.
    if (!within(oversold, -100.0, 0.0) || !within(overbought, -100.0, 0.0)) {
      return invalid("Williams %R thresholds must be between -100 and 0");
    }
    // Oversold must be the more negative level: -80 and -20 pass, -20 and -80 fail, and equal
    // levels fail.
    if (oversold >= overbought) return invalid("Williams %R oversold must be less than overbought");
    // At least period + 1 bars are needed, 15 for period 14; only highs is measured here.
    if (highs.size() <= period) return insufficient("Insufficient data for Williams %R strategy");
    // Lengths are compared after the size test, so input that is short and unequal reports
    // insufficient data.
    if (!equal_lengths({highs, lows, closes})) return invalid("All price arrays must have the same length");

    auto wr = indicators_core::momentum::williams_r(highs, lows, closes,
                                                    indicators_core::momentum::WilliamsRConfig{period});
    // The indicator returns a value or an error; a failure is passed on through indicator_failed
    // and no signals are built.
    if (!wr) return indicator_failed(std::move(wr.error()));
    return rise_fall_level_signals(*wr, closes.size(), oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& williams_r() {
  static constexpr StrategyDescriptor d = describe<WilliamsR>();
  return d;
}

}  // namespace strategies_core::momentum
