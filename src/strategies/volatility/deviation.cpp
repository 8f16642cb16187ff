// Strategies on dispersion measures of the closes: the deviation envelope
// around the moving mean, and the level rules on the moving standard
// deviation, the moving variance and the annualised volatility.
#include "indicators/internal.hpp"
#include "indicators/volatility/annualized_volatility.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/variance.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// The population standard deviation of the `period` closes ending at each bar.
StrategyResult<indicators_core::Series> deviation_of(SeriesView closes, std::uint32_t period) {
  // The period is wrapped in the indicator's own config. A failure from the indicator is turned by
  // indicator_failed into this function's error type, so callers forward it with std::unexpected
  // and do not wrap it again.
  auto sd = ind::moving_standard_deviation::mstd(closes, ind::MSTDConfig{period});
  if (!sd) return indicator_failed(std::move(sd.error()));
  return std::move(*sd);
}

// Mean +/- k deviations: a close below the envelope buys, above it sells.
struct MadReversion {
  using Config = configs::MadReversionConfig;
  static constexpr std::string_view id = "mad_reversion";
  static constexpr std::string_view name = "MAD Reversion Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price falls below mean minus deviation and sell signals when price exceeds mean "
      "plus deviation";
  // These tuning bounds are narrower than the checks in run, which accept a period from 2 to 100
  // and a multiplier from 0.1 to 10.0.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "deviationMultiplier", "min": 1.0, "max": 3.0, "step": 0.1}
	])";

  // The values fill period and deviation_multiplier in declaration order.
  static Config defaults() { return {20, 2.0}; }

  // Both config members are dereferenced without checking, so each must hold a value. Both ranges
  // are checked before any series is read, and an out-of-range value returns invalid immediately.
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double k = *c.deviation_multiplier;
    if (!within(period, 2u, 100u)) return invalid("MAD Reversion period must be between 2 and 100");
    if (!within(k, 0.1, 10.0)) return invalid("MAD Reversion deviation_multiplier must be between 0.1 and 10.0");

    const SeriesView closes = input.closes;
    auto sd = deviation_of(closes, period);
    // The error has already been converted by deviation_of, so it is passed through unchanged.
    if (!sd) return std::unexpected(std::move(sd.error()));
    // The SMA has no error path here. Its values are read with value_at alongside the deviation at
    // the same bar index.
    const auto mean = indicators_core::sma_internal(closes, period);
    // With first set to period, bars 0 to period - 1 always signal 0. With period 20, the rule
    // applies from bar 20 on.
    return signals_from(closes.size(), period, [&](std::size_t i) {
      // With mean 100, deviation 2 and k 2, the envelope is 96 to 104: a close of 95 buys, 105
      // sells, and 100 gives 0. Because every comparison is false when a value is NaN, a NaN mean
      // or deviation gives 0.
      const double d = value_at(*sd, i) * k;
      const double m = value_at(mean, i);
      if (m - d > closes[i]) return 1;
      if (closes[i] > m + d) return -1;
      return 0;
    });
  }
};

struct StandardDeviation {
  using Config = configs::StandardDeviationConfig;
  static constexpr std::string_view id = "standard_deviation";
  static constexpr std::string_view name = "Standard Deviation Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when standard deviation is below threshold and sell signals when it exceeds threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "threshold", "min": 1.0, "max": 5.0, "step": 0.1}
	])";

  // The defaults fill period and threshold in member order.
  static Config defaults() { return {14, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double threshold = *c.threshold;
    if (!within(period, 2u, 100u)) return invalid("Standard Deviation period must be between 2 and 100");
    if (!within(threshold, 0.1, 10.0)) return invalid("Standard Deviation threshold must be between 0.1 and 10.0");

    auto sd = deviation_of(input.closes, period);
    if (!sd) return std::unexpected(std::move(sd.error()));
    // A deviation of 1.2 against the default threshold of 2.0 buys and 2.5 sells. Bars before
    // period, and bars with a NaN deviation, give 0.
    return signals_from(input.closes.size(), period,
                        [&](std::size_t i) { return below_buys_above_sells(value_at(*sd, i), threshold); });
  }
};

struct VarianceStop {
  using Config = configs::VarianceStopConfig;
  static constexpr std::string_view id = "variance_stop";
  static constexpr std::string_view name = "Variance Stop Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when variance is below multiplier and sell signals when it exceeds multiplier";
  // This shares the common bounds: period 5 to 50 and multiplier 1.0 to 5.0.
  static constexpr std::string_view bounds = kPeriodMultiplierBounds;

  static Config defaults() { return {14, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    // The multiplier is used as the variance level itself, so it is compared in squared price
    // units.
    const double level = *c.multiplier;
    if (!within(period, 2u, 100u)) return invalid("Variance Stop period must be between 2 and 100");
    if (!within(level, 0.1, 10.0)) return invalid("Variance Stop multiplier must be between 0.1 and 10.0");

    // A variance failure is converted here. A successful series is compared with the level from
    // bar period on.
    auto var = ind::variance::variance(input.closes, ind::VarianceConfig{period});
    if (!var) return indicator_failed(std::move(var.error()));
    return signals_from(input.closes.size(), period,
                        [&](std::size_t i) { return below_buys_above_sells(value_at(*var, i), level); });
  }
};

// Annualised volatility of the log returns (expanding window from bar 0)
// against a target; `period` is the periods-per-year factor and also the
// silent opening stretch.
struct VolatilityAdjusted {
  using Config = configs::VolatilityAdjustedConfig;
  static constexpr std::string_view id = "volatility_adjusted";
  static constexpr std::string_view name = "Volatility Adjusted Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when annualized volatility is below target and sell signals when it exceeds target";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "targetVolatility", "min": 0.05, "max": 0.5, "step": 0.01}
	])";

  static Config defaults() { return {20, 0.15}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double target = *c.target_volatility;
    // This is the only strategy here that allows a period up to 252, because period also serves as
    // the periods-per-year factor.
    if (!within(period, 2u, 252u)) return invalid("Volatility Adjusted period must be between 2 and 252");
    if (!within(target, 0.01, 1.0)) return invalid("Volatility Adjusted target_volatility must be between 0.01 and 1.0");

    // This indicator returns its series directly, so no error path is checked.
    const auto vol = ind::annualized_volatility::annualized_volatility(input.closes, period);
    // With the default period of 20, bars 0 to 19 give 0. After that, a volatility of 0.12 against
    // a target of 0.15 buys and 0.18 sells.
    return signals_from(input.closes.size(), period,
                        [&](std::size_t i) { return below_buys_above_sells(value_at(vol, i), target); });
  }
};

}  // namespace

// The function-local static constexpr descriptor is built from MadReversion at compile time. The
// returned reference stays valid for the whole program.
const StrategyDescriptor& mad_reversion() {
  static constexpr StrategyDescriptor d = describe<MadReversion>();
  return d;
}

// This uses the same pattern as mad_reversion(), for StandardDeviation.
const StrategyDescriptor& standard_deviation() {
  static constexpr StrategyDescriptor d = describe<StandardDeviation>();
  return d;
}

// This uses the same pattern, for VarianceStop.
const StrategyDescriptor& variance_stop() {
  static constexpr StrategyDescriptor d = describe<VarianceStop>();
  return d;
}

// This uses the same pattern, for VolatilityAdjusted.
const StrategyDescriptor& volatility_adjusted() {
  static constexpr StrategyDescriptor d = describe<VolatilityAdjusted>();
  return d;
}

}  // namespace strategies_core::volatility
