// Crossing strategies on one trend indicator each: the close against its
// volume-weighted moving average, VI+ against VI-, and the balance of power
// against zero.
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/vortex.hpp"
#include "indicators/trend/vwma.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// describe<Vwma>() turns these static members into a descriptor, so no instance is ever built. run
// checks the period, then the length, then computes the VWMA and signals where the closes cross
// it.
struct Vwma {
  using Config = configs::VwmaConfig;
  static constexpr std::string_view id = "vwma";
  static constexpr std::string_view name = "VWMA Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above VWMA and sell signals when price crosses below VWMA";
  // Search range for period. It is narrower than the 2 to 200 that run accepts, so a value set by
  // hand outside it still runs.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0}
	])";

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView closes = input.closes;

    // The range check comes first, so a period of 1 is reported as invalid even when the input is
    // also too short. Exactly period closes are enough: period 20 with 20 closes passes.
    if (!within(period, 2u, 200u)) return invalid("VWMA period must be between 2 and 200");
    const std::size_t n = closes.size();
    if (n < period) return insufficient("Insufficient data for VWMA strategy");

    // Without volumes every close weighs itself.
    auto avg = indicators_core::trend::vwma::vwma(closes, series_or_closes(input.volumes, input), period);
    if (!avg) return indicator_failed(std::move(avg.error()));
    return crossing_signals(closes, *avg, n, period);
  }
};

struct Vortex {
  using Config = configs::VortexConfig;
  static constexpr std::string_view id = "vortex";
  static constexpr std::string_view name = "Vortex Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when VI+ crosses above VI- and sell signals when VI+ crosses below VI-";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {14}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 100u)) return invalid("Vortex period must be between 2 and 100");
    const std::size_t n = closes.size();
    if (n < period) return insufficient("Insufficient data for Vortex strategy");

    // Missing highs or lows are replaced by the closes, as the volumes are above.
    auto r = indicators_core::trend::vortex::vortex(series_or_closes(input.highs, input),
                                                    series_or_closes(input.lows, input), closes, period);
    if (!r) return indicator_failed(std::move(r.error()));
    // Signals come from VI+ crossing VI-, with n and the period handed on in the same form as for
    // the VWMA.
    return crossing_signals(r->plus, r->minus, n, period);
  }
};

struct BalanceOfPower {
  using Config = configs::BalanceOfPowerConfig;
  static constexpr std::string_view id = "balance_of_power";
  static constexpr std::string_view name = "Balance of Power Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when Balance of Power crosses over zero and sell signals when Balance of Power crosses "
      "under zero";
  // No stored bounds: the defaults document lists none.

  static Config defaults() { return {14}; }

  // The Config is unnamed because nothing in it is read. There is no period check and no minimum
  // length beyond one bar.
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config&) {
    const SeriesView opens = series_or_closes(input.opens, input);
    // Opens fall back to the closes, so when opens are absent this also refuses an empty close
    // series.
    if (opens.empty()) return invalid("Input arrays cannot be empty");

    auto bop = indicators_core::trend::balance_of_power::balance_of_power(
        opens, series_or_closes(input.highs, input), series_or_closes(input.lows, input), input.closes);
    if (!bop) return indicator_failed(std::move(bop.error()));
    // The balance of power is crossed against the fixed level 0 over opens.size() bars. It passes
    // 0 as the final argument, where the windowed strategies pass their period.
    return level_crossing_signals(*bop, 0.0, opens.size(), 0);
  }
};

}  // namespace

// The descriptor is a function-local static constexpr built at compile time. Every call returns a
// reference to the same object, which stays valid for the whole program.
const StrategyDescriptor& vwma() {
  static constexpr StrategyDescriptor d = describe<Vwma>();
  return d;
}

const StrategyDescriptor& vortex() {
  static constexpr StrategyDescriptor d = describe<Vortex>();
  return d;
}

const StrategyDescriptor& balance_of_power() {
  static constexpr StrategyDescriptor d = describe<BalanceOfPower>();
  return d;
}

}  // namespace strategies_core::trend
