// WMA slope strategies: on every bar, the change of the weighted moving
// average of the closes from the previous bar, by its sign or against a
// threshold in price units.
#include "indicators/internal.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// The checks after the parameters, then the average; `rule` maps the change
// of the average at bar i (from bar `period` on) to a signal.
template <class Rule>
StrategyResult<SignalSeries> wma_change_signals(const StrategyInput& input, std::uint32_t period,
                                                std::string_view too_short, Rule&& rule) {
  // Callers check the period first, so a bad period is reported before too short input.
  const SeriesView closes = input.closes;
  const std::size_t n = closes.size();
  // At least period + 1 closes are required so that one bar has a previous average to compare:
  // with period 14, 15 closes give a single signal at bar 14, comparing the averages of bars 14
  // and 13.
  if (n <= period) return insufficient(std::string(too_short));
  // Finiteness is checked after the length, so short input holding a NaN reports insufficient
  // data.
  if (!all_finite_values(closes)) return non_finite_input();

  const auto wma = indicators_core::wma_internal(closes, period);
  // Bars before period give 0; from bar period on, rule receives the current average first and the
  // previous one second.
  return signals_by_rule(n, [&](std::size_t i) { return i < period ? 0 : rule(wma[i], wma[i - 1]); });
}

struct WmaMomentum {
  using Config = configs::WmaMomentumConfig;
  static constexpr std::string_view id = "wma_momentum";
  static constexpr std::string_view name = "WMA Momentum Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when WMA is increasing and sell signals when WMA is decreasing";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {14}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    if (!within(period, 2u, 100u)) return invalid("WMA period must be between 2 and 100");
    return wma_change_signals(input, period, "Insufficient data for WMA Momentum strategy",
                              [](double now, double before) {
                                // Any rise, however small, buys and any fall sells; an unchanged
                                // average gives 0.
                                if (now > before) return 1;
                                if (now < before) return -1;
                                return 0;
                              });
  }
};

struct WmaConfirmation {
  using Config = configs::WmaConfirmationConfig;
  static constexpr std::string_view id = "wma_confirmation";
  static constexpr std::string_view name = "WMA Confirmation Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when WMA slope is above threshold and sell signals when WMA slope is below negative "
      "threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "threshold", "min": 0.0001, "max": 0.01, "step": 0.0001}
	])";

  // A run without configuration uses these (the defaults document's values);
  // a given configuration fills the fields it leaves out with the others.
  static Config defaults() { return {14, 0.02}; }
  // These are the values resolve_config fills in: a configuration giving only period 30 runs with
  // threshold 0.001, while no configuration at all runs with period 14 and threshold 0.02.
  static Config field_defaults() { return {20, 0.001}; }

  // Takes the configuration as optional, instead of run's filled one, so it can tell an absent
  // configuration from a partial one.
  static StrategyResult<SignalSeries> run_given(const StrategyInput& input, const std::optional<Config>& given) {
    const Config c = given ? resolve_config(given, field_defaults()) : defaults();
    const std::uint32_t period = *c.period;
    const double threshold = *c.threshold;
    if (!within(period, 2u, 100u)) return invalid("WMA period must be between 2 and 100");
    // Written as a negated test so that a NaN threshold, for which the comparison is false, is
    // rejected as well; zero is rejected too.
    if (!(threshold > 0.0)) return invalid("WMA threshold must be positive");
    return wma_change_signals(input, period, "Insufficient data for WMA Confirmation strategy",
                              [&](double now, double before) {
                                // The change is in price units and both tests are strict: with
                                // threshold 0.001 a rise of 0.0015 buys, while a fall of exactly
                                // 0.001 gives 0.
                                const double d = now - before;
                                if (d > threshold) return 1;
                                if (d < -threshold) return -1;
                                return 0;
                              });
  }
};

}  // namespace

// Built at compile time from the struct's static members; the returned reference stays valid for
// the whole program.
const StrategyDescriptor& wma_momentum() {
  static constexpr StrategyDescriptor d = describe<WmaMomentum>();
  return d;
}

const StrategyDescriptor& wma_confirmation() {
  static constexpr StrategyDescriptor d = describe<WmaConfirmation>();
  return d;
}

}  // namespace strategies_core::trend
