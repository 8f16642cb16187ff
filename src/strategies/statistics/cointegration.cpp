// Pair trading on the z-score of the hedged spread between the closes and a
// second series passed in the configuration.
#include <algorithm>

#include "indicators/statistics/cointegration.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/statistics/configs.hpp"

namespace strategies_core::statistics {

namespace {

struct Cointegration {
  using Config = configs::CointegrationConfig;
  static constexpr std::string_view id = "cointegration_pair_trading";
  static constexpr std::string_view name = "Cointegration Pair Trading Strategy";
  static constexpr std::string_view category = "statistics";
  // Only the closes come from the input; the second leg of the pair arrives through the
  // configuration.
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when spread z-score crosses under negative entry threshold and sell signals when "
      "spread z-score crosses over entry threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "betaPeriod", "min": 20.0, "max": 100.0, "step": 5.0},
		{"param_name": "entryThreshold", "min": 1.0, "max": 3.0, "step": 0.1}
	])";

  // The default second series is empty, so with the defaults alone any non-empty input fails the
  // length check below; secondCloses has to be supplied.
  static Config defaults() { return {20, 60, 2.0, std::vector<double>{}}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Every config field is read with *, so each optional must hold a value before run is called.
    const std::uint32_t period = *c.period;
    const std::uint32_t beta_period = *c.beta_period;
    const double entry = *c.entry_threshold;
    const std::vector<double>& second = *c.second_closes;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("Period must be between 2 and 100");
    if (!within(beta_period, 2u, 200u)) return invalid("Beta period must be between 2 and 200");
    if (entry <= 0.0) return invalid("Entry threshold must be positive");
    // The two series are paired bar by bar: for example, 250 closes with 249 second closes are
    // refused as invalid.
    if (second.size() != n) return invalid("secondCloses must have the same length as closes");
    // The warmup is the longer of the two windows: period 20 with betaPeriod 60 needs at least 60
    // bars, and no signal is given before bar 60.
    const std::size_t warmup = std::max<std::size_t>(period, beta_period);
    if (n < warmup) return insufficient("Insufficient data for Cointegration strategy");

    auto z = indicators_core::statistics::cointegration(input.closes, second,
                                                        indicators_core::statistics::CointegrationConfig{period, beta_period});
    if (!z) return indicator_failed(std::move(z.error()));
    // A z-score falling through −entry buys and one rising through +entry sells; with entry 2.0, a
    // move from −1.8 to −2.1 buys.
    return fall_rise_level_signals(*z, n, -entry, entry, warmup);
  }
};

}  // namespace

const StrategyDescriptor& cointegration() {
  static constexpr StrategyDescriptor d = describe<Cointegration>();
  return d;
}

}  // namespace strategies_core::statistics
