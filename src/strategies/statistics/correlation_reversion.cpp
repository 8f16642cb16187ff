// Mean reversion on the level of the rolling correlation between the closes
// and a second series: buy on every bar below the reversion level, sell on
// every bar above 1.5 times it.
#include <cmath>

#include "indicators/statistics/correlation.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/statistics/configs.hpp"

namespace strategies_core::statistics {

namespace {

struct CorrelationReversion {
  using Config = configs::CorrelationReversionConfig;
  static constexpr std::string_view id = "correlation_mean_reversion";
  static constexpr std::string_view name = "Correlation Mean Reversion Strategy";
  static constexpr std::string_view category = "statistics";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when correlation drops below reversion threshold and sell signals when correlation "
      "exceeds 1.5x reversion threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "reversionThreshold", "min": 0.1, "max": 0.5, "step": 0.05},
		{"param_name": "holdingPeriod", "min": 1.0, "max": 20.0, "step": 1.0}
	])";

  // Values follow the field order of CorrelationReversionConfig: period 20, reversion level 0.2,
  // holding period 5, and an empty second series.
  static Config defaults() { return {20, 0.2, 5, std::vector<double>{}}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double reversion = *c.reversion_threshold;
    const std::vector<double>& second = *c.second_closes;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("Period must be between 2 and 100");
    if (!within(reversion, 0.0, 1.0)) return invalid("Reversion threshold must be between 0 and 1");
    if (second.size() != n) return invalid("secondCloses must have the same length as closes");
    // With period 20, at least 21 closes are required.
    if (n <= period) return insufficient("Insufficient data for Correlation Reversion strategy");

    auto corr = indicators_core::statistics::correlation(input.closes, second,
                                                         indicators_core::statistics::CorrelationConfig{period});
    if (!corr) return indicator_failed(std::move(corr.error()));
    // A view of the indicator's result, indexed by bar inside the rule below.
    const SeriesView cs = *corr;
    // The sell level: with reversion 0.2 it is 0.3, so correlations from 0.2 to 0.3 inclusive give
    // no signal.
    const double upper = 1.5 * reversion;
    // This is a level rule, not a crossing: each bar is judged on its own, so a run of ten
    // low-correlation bars yields ten consecutive buys.
    return signals_by_rule(n, [&](std::size_t i) {
      // Bars before period, and bars where the correlation is NaN, stay 0.
      if (i < period || std::isnan(cs[i])) return 0;
      // The buy level is tested first. Because reversion is at least 0, upper is never below it.
      // With reversion 0 both levels are 0, so any negative value buys and any positive one sells.
      if (cs[i] < reversion) return 1;
      if (cs[i] > upper) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& correlation_reversion() {
  static constexpr StrategyDescriptor d = describe<CorrelationReversion>();
  return d;
}

}  // namespace strategies_core::statistics
