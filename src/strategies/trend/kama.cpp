// Strategies on the Kaufman adaptive moving average of the closes: a slope
// state machine that fires once a run of rising or falling bars reaches its
// length, and close/KAMA crossings gated by the efficiency ratio.
#include <cmath>

#include "indicators/trend/kama.hpp"
#include "indicators/trend/kaufman_efficiency_ratio.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// KAMA with the given period and the default smoothing settings.
indicators_core::Result<indicators_core::Series> kama_of(SeriesView closes, std::uint32_t period) {
  // Any error from the indicator is handed back unchanged in the Result, and each caller checks it
  // before reading the series.
  return indicators_core::trend::kama::kama(
      closes, indicators_core::trend::kama::KAMAConfig{period, std::nullopt, std::nullopt});
}

// Slope strategy. Its static fields, defaults() and run() are the members read by
// describe<KamaSlope>() in kama_slope() below.
struct KamaSlope {
  using Config = configs::KamaSlopeConfig;
  static constexpr std::string_view id = "kama_slope";
  static constexpr std::string_view name = "KAMA Slope State Machine";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals once the Kaufman adaptive moving average has risen for N consecutive bars and sell "
      "signals after N consecutive falling bars, using slope persistence as a noise filter";
  // The optimisation ranges sit inside the limits that run() enforces (period 2 to 200,
  // consecutive_bars 1 to 50), so every grid point passes validation.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "consecutive_bars", "min": 2.0, "max": 8.0, "step": 1.0}
	])";

  static Config defaults() { return {10, 3}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const std::uint32_t needed = *c.consecutive_bars;
    const SeriesView closes = input.closes;

    // Period and run length are validated before the data length, so a bad parameter is reported
    // even on short input.
    if (!within(period, 2u, 200u)) return invalid("KAMA period must be between 2 and 200");
    if (!within(needed, 1u, 50u)) return invalid("consecutive_bars must be between 1 and 50");
    const std::size_t n = closes.size();
    // More than period + needed bars are required. With the defaults 10 and 3, 13 bars are refused
    // and 14 are accepted. The sum is done in size_t.
    if (n <= std::size_t{period} + needed) return insufficient("Insufficient data for KAMA Slope strategy");

    auto k = kama_of(closes, period);
    // The indicator's error is moved into the strategy's error result, and no signals are
    // produced.
    if (!k) return indicator_failed(std::move(k.error()));
    const SeriesView kama = *k;

    // Lengths of the current rising and falling runs; a signal fires on the
    // bar where a run reaches exactly `needed`.
    std::uint32_t rising = 0;
    std::uint32_t falling = 0;
    // Every bar starts at 0. Bar 0 is never written, because signals land on the later bar of each
    // pair.
    SignalSeries out(n, 0);
    // Each step compares a bar's KAMA with the next one. The i + 1 < n form keeps the bound from
    // underflowing when n is small.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double a = kama[i];
      const double b = kama[i + 1];
      // KAMA warm-up values are NaN. Resetting both runs here means a run counts only steps
      // between two defined values.
      if (std::isnan(a) || std::isnan(b)) {
        rising = falling = 0;
        continue;
      }
      const double d = b - a;
      if (d > 0.0) {
        falling = 0;
        // The equality fires once per run. With needed 3, rises into bars 5, 6 and 7 signal at bar
        // 7. A fourth rise makes rising 4, which does not match, so it stays silent.
        if (++rising == needed) out[i + 1] = 1;
      } else if (d < 0.0) {
        rising = 0;
        // A falling run takes the same once-only rule. Any change of direction first clears the
        // other counter.
        if (++falling == needed) out[i + 1] = -1;
      } else {
        // An unchanged KAMA ends both runs, so a flat step breaks persistence just as a NaN does.
        rising = falling = 0;
      }
    }
    return out;
  }
};

// Crossing strategy gated by the efficiency ratio. It is described through describe<KamaTrend>()
// in kama_trend().
struct KamaTrend {
  using Config = configs::KamaTrendConfig;
  static constexpr std::string_view id = "kama_trend";
  static constexpr std::string_view name = "KAMA Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above the Kaufman adaptive moving average and sell signals on "
      "crosses below it, gated by the Kaufman efficiency ratio so signals only fire in trending regimes";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 2.0, "max": 50.0, "step": 1.0},
		{"param_name": "er_threshold", "min": 0.0, "max": 0.8, "step": 0.05}
	])";

  static Config defaults() { return {10, 0.3}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double er_threshold = *c.er_threshold;
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 200u)) return invalid("KAMA period must be between 2 and 200");
    // The validation range is 0 to 1, wider than the 0 to 0.8 optimisation range.
    if (!within(er_threshold, 0.0, 1.0)) return invalid("ER threshold must be between 0 and 1");
    const std::size_t n = closes.size();
    // At least period + 1 bars are required, since the rule below stays silent through index
    // period.
    if (n <= period) return insufficient("Insufficient data for KAMA Trend strategy");

    auto k = kama_of(closes, period);
    if (!k) return indicator_failed(std::move(k.error()));
    const SeriesView kama = *k;
    // The efficiency ratio uses the same period as the KAMA and is read at the same bar index i.
    const auto er = indicators_core::trend::kaufman_efficiency_ratio::er_internal(closes, period);

    return signals_by_rule(n, [&](std::size_t i) {
      // Bars 0 through period are silent. This also guarantees that i - 1 is a valid index for the
      // crossing tests.
      if (i <= period) return 0;
      if (std::isnan(kama[i - 1]) || std::isnan(kama[i])) return 0;
      // The gate is open when the ratio reaches the threshold.
      if (!(er[i] >= er_threshold)) return 0;
      // The upward test runs first, so it wins if both tests report a cross on the same bar.
      if (crosses_above(closes, kama, i)) return 1;
      if (crosses_below(closes, kama, i)) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is built once as a constant and lives for the whole program, so returning a
// reference to it is valid.
const StrategyDescriptor& kama_slope() {
  static constexpr StrategyDescriptor d = describe<KamaSlope>();
  return d;
}

const StrategyDescriptor& kama_trend() {
  static constexpr StrategyDescriptor d = describe<KamaTrend>();
  return d;
}

}  // namespace strategies_core::trend
