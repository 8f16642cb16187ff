// Pair trading on the rolling correlation between the closes and a second
// series passed in the configuration: buy when it rises through the entry
// level, sell when it falls through the exit level.

#include "indicators/statistics/correlation.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/statistics/configs.hpp"

namespace strategies_core::statistics {

namespace {

// Reads only the closes from the input; the second series comes from the configuration, as in the
// cointegration strategy.
struct CorrelationPair {
  using Config = configs::CorrelationPairConfig;
  static constexpr std::string_view id = "correlation_pair_trading";
  static constexpr std::string_view name = "Correlation Pair Trading Strategy";
  static constexpr std::string_view category = "statistics";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when correlation between two assets crosses over entry threshold and sell signals "
      "when correlation crosses under exit threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "entryThreshold", "min": 0.1, "max": 0.9, "step": 0.05},
		{"param_name": "exitThreshold", "min": 0.1, "max": 0.9, "step": 0.05}
	])";

  // spreadMethod defaults to the string ratio, but run never reads it.
  static Config defaults() { return {20, 0.7, 0.3, std::string("ratio"), std::vector<double>{}}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double entry = *c.entry_threshold;
    const double exit = *c.exit_threshold;
    const std::vector<double>& second = *c.second_closes;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("Period must be between 2 and 100");
    // Each level is checked separately against 0..1, so a negative correlation can never be a
    // level, and an exit level above the entry level is accepted.
    if (!within(entry, 0.0, 1.0) || !within(exit, 0.0, 1.0)) return invalid("Thresholds must be between 0 and 1");
    if (second.size() != n) return invalid("secondCloses must have the same length as closes");
    // The correlation needs more bars than its window: with period 20, at least 21 closes are
    // required.
    if (n <= period) return insufficient("Insufficient data for Correlation Pair strategy");

    auto corr = indicators_core::statistics::correlation(input.closes, second,
                                                         indicators_core::statistics::CorrelationConfig{period});
    if (!corr) return indicator_failed(std::move(corr.error()));
    // Buys where the correlation rises through entry and sells where it falls through exit, with 0
    // before bar period; with the defaults, 0.65 to 0.72 buys and 0.35 to 0.28 sells.
    return rise_fall_level_signals(*corr, n, entry, exit, period);
  }
};

}  // namespace

const StrategyDescriptor& correlation_pair() {
  static constexpr StrategyDescriptor d = describe<CorrelationPair>();
  return d;
}

}  // namespace strategies_core::statistics
