// Moving-average crossover strategies over the closes: simple and Arnaud
// Legoux averages with a plain crossing test, and a pair of Kaufman adaptive
// averages with a tolerance band and a remembered side.
#include <algorithm>
#include <cmath>

#include "indicators/internal.hpp"
#include "indicators/trend/alma.hpp"
#include "indicators/trend/kama.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// Simple moving-average crossover. describe<MaCrossover>() in ma_crossover() reads its members.
struct MaCrossover {
  using Config = configs::MaCrossoverConfig;
  static constexpr std::string_view id = "ma_crossover";
  static constexpr std::string_view name = "Moving Average Crossover Information";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when fast MA crosses above slow MA and sell signals when fast MA crosses below slow MA";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 3.0, "max": 10.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 10.0, "max": 50.0, "step": 1.0}
	])";

  static Config defaults() { return {5, 20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const SeriesView closes = input.closes;

    // The periods are validated separately. Fast need not be below slow, as the comment below
    // allows.
    if (!within(fast, 2u, 100u)) return invalid("Fast MA period must be between 2 and 100");
    if (!within(slow, 2u, 200u)) return invalid("Slow MA period must be between 2 and 200");
    const std::size_t n = closes.size();
    // Only slow bars are required. With the default slow period of 20, 20 closes pass.
    if (n < slow) return insufficient("Insufficient data for MA Crossover strategy");
    // Non-finite closes are refused before the averages are built.
    if (!all_finite_values(closes)) return non_finite_input();

    // A fast period above the slow one leaves the first bars undefined: no crossing there.
    const auto fast_ma = indicators_core::sma_internal(closes, fast);
    // sma_internal returns a series directly, so neither average has an error path to check.
    const auto slow_ma = indicators_core::sma_internal(closes, slow);
    // Crossings are searched from bar slow onward. With slow 20, bar 20 is the first that can
    // signal.
    return crossing_signals(fast_ma, slow_ma, n, slow);
  }
};

// Sigma is fixed at 6.0. Both averages of a strategy share the same offset.
indicators_core::Result<indicators_core::Series> alma_of(SeriesView closes, std::uint32_t period, double offset) {
  return indicators_core::trend::alma::alma(closes, indicators_core::trend::alma::ALMAConfig{period, offset, 6.0});
}

// Crossover on two Arnaud Legoux averages. describe<AlmaCrossover>() in alma_crossover() reads its
// members.
struct AlmaCrossover {
  using Config = configs::AlmacrossoverConfig;
  static constexpr std::string_view id = "alma_crossover";
  static constexpr std::string_view name = "ALMA Crossover Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when fast ALMA crosses above slow ALMA and sell signals when fast ALMA crosses below "
      "slow ALMA";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 15.0, "max": 50.0, "step": 1.0},
		{"param_name": "offset", "min": 0.5, "max": 1.0, "step": 0.05}
	])";

  static Config defaults() { return {9, 21, 0.85}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const double offset = *c.offset;
    const SeriesView closes = input.closes;

    if (!within(fast, 2u, 100u)) return invalid("ALMA fast period must be between 2 and 100");
    if (!within(slow, 2u, 200u)) return invalid("ALMA slow period must be between 2 and 200");
    const std::size_t n = closes.size();
    // Only slow bars are required, as in the simple-average version.
    if (n < slow) return insufficient("Insufficient data for ALMA Crossover strategy");

    auto fast_ma = alma_of(closes, fast, offset);
    // A failure of the fast average returns before the slow one is computed.
    if (!fast_ma) return indicator_failed(std::move(fast_ma.error()));
    auto slow_ma = alma_of(closes, slow, offset);
    if (!slow_ma) return indicator_failed(std::move(slow_ma.error()));
    // The start index is slow, the same as in the simple-average crossover.
    return crossing_signals(*fast_ma, *slow_ma, n, slow);
  }
};

// Crossover on two adaptive averages with a tolerance band. describe<DualKamaCrossover>() reads
// its members.
struct DualKamaCrossover {
  using Config = configs::DualKamaCrossoverConfig;
  static constexpr std::string_view id = "dual_kama_crossover";
  static constexpr std::string_view name = "Dual KAMA Crossover";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when the fast Kaufman adaptive moving average crosses above the slow one and sell "
      "signals on the opposite cross, with both smoothing constants adapting to trend efficiency";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fast_period", "min": 2.0, "max": 15.0, "step": 1.0},
		{"param_name": "slow_period", "min": 10.0, "max": 60.0, "step": 5.0}
	])";

  static Config defaults() { return {5, 20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const SeriesView closes = input.closes;

    if (!within(fast, 2u, 200u) || !within(slow, 2u, 200u)) return invalid("KAMA periods must be between 2 and 200");
    // Fast must be strictly below slow. For example, 20 and 20 are refused.
    if (fast >= slow) return invalid("fast_period must be less than slow_period");
    const std::size_t n = closes.size();
    // More than slow bars are required, which matches the loop's first index of slow + 1.
    if (n <= slow) return insufficient("Insufficient data for Dual KAMA Crossover strategy");

    using indicators_core::trend::kama::KAMAConfig;
    auto fast_ma = indicators_core::trend::kama::kama(closes, KAMAConfig{fast, std::nullopt, std::nullopt});
    if (!fast_ma) return indicator_failed(std::move(fast_ma.error()));
    auto slow_ma = indicators_core::trend::kama::kama(closes, KAMAConfig{slow, std::nullopt, std::nullopt});
    if (!slow_ma) return indicator_failed(std::move(slow_ma.error()));

    // The side the fast average was last clearly on; a signal marks each
    // change of side after the first one.
    enum class Side { Undecided, Above, Below };
    Side side = Side::Undecided;
    SignalSeries out(n, 0);
    // The scan starts at slow + 1. With slow 20, bar 21 is the first that can be decided.
    for (std::size_t i = std::size_t{slow} + 1; i < n; ++i) {
      const double f = (*fast_ma)[i];
      const double s = (*slow_ma)[i];
      // A bar where either average is NaN is skipped, and the remembered side is left unchanged.
      if (std::isnan(f) || std::isnan(s)) continue;
      // The band is relative to the larger magnitude, with a floor of 1. At 100 it is 1e-7, so f =
      // 100.00000005 against s = 100 falls inside the band and changes nothing.
      const double tol = std::max({std::fabs(f), std::fabs(s), 1.0}) * 1e-9;
      if (f > s + tol) {
        // The first decided side starts from Undecided, so it records the side without signalling.
        if (side == Side::Below) out[i] = 1;
        side = Side::Above;
      } else if (f < s - tol) {
        if (side == Side::Above) out[i] = -1;
        side = Side::Below;
      }
    }
    // Bars up to slow, and every bar without a change of side, stay 0.
    return out;
  }
};

}  // namespace

// The descriptor is built once as a constant, and the reference stays valid for the whole program.
const StrategyDescriptor& ma_crossover() {
  static constexpr StrategyDescriptor d = describe<MaCrossover>();
  return d;
}

const StrategyDescriptor& alma_crossover() {
  static constexpr StrategyDescriptor d = describe<AlmaCrossover>();
  return d;
}

const StrategyDescriptor& dual_kama_crossover() {
  static constexpr StrategyDescriptor d = describe<DualKamaCrossover>();
  return d;
}

}  // namespace strategies_core::trend
