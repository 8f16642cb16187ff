// Stop-and-reverse strategies: a signal on the bar where the price changes
// sides of a trailing stop line (parabolic SAR, SuperTrend).
#include "indicators/trend/parabolic_sar.hpp"
#include "indicators/trend/super_trend.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

struct ParabolicSar {
  using Config = configs::ParabolicSarConfig;
  static constexpr std::string_view id = "parabolic_sar";
  static constexpr std::string_view name = "Parabolic SAR Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price is above SAR and sell signals when price is below SAR";
  static constexpr std::string_view bounds = R"([
		{"param_name": "step", "min": 0.01, "max": 0.05, "step": 0.005},
		{"param_name": "maxStep", "min": 0.01, "max": 0.1, "step": 0.01}
	])";

  // The factor's bound equals its step by default, so it never grows.
  static Config defaults() { return {0.02, 0.02}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    // Only the highs are counted; two bars are the fewest that give one bar with a previous bar to
    // compare. Step and maximum step go to the indicator as given, and any error it reports comes
    // back through indicator_failed.
    if (highs.size() < 2) return insufficient("Insufficient data for Parabolic SAR strategy");

    using indicators_core::trend::parabolic_sar::PSARConfig;
    auto r = indicators_core::trend::parabolic_sar::parabolic_sar(highs, lows, closes,
                                                                  PSARConfig{*c.step, *c.max_step});
    if (!r) return indicator_failed(std::move(r.error()));
    // The view into the result stays valid while r lives, which covers the whole signal pass.
    const SeriesView sar = r->psar_result;

    // A close equal to the level, or NaN, counts as below it.
    const auto above = [&](std::size_t i) { return closes[i] > sar[i]; };
    // A signal marks only the bar where the side changes: a close under the SAR at bar 4 and over
    // it at bar 5 gives 1 at bar 5, then 0 while it stays over. A close falling from above to
    // exactly the SAR also gives -1.
    return signals_by_rule(closes.size(), [&](std::size_t i) {
      // Bar 0 has no previous bar, so it never signals.
      if (i == 0) return 0;
      if (above(i) && !above(i - 1)) return 1;
      if (!above(i) && above(i - 1)) return -1;
      return 0;
    });
  }
};

struct SuperTrend {
  using Config = configs::SuperTrendConfig;
  static constexpr std::string_view id = "super_trend";
  static constexpr std::string_view name = "Super Trend Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when trend changes to up and sell signals when trend changes to down";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 2.0, "max": 20.0, "step": 1.0},
		{"param_name": "multiplier", "min": 1.0, "max": 5.0, "step": 0.5}
	])";

  static Config defaults() { return {3, 3.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    // The period is checked before the data length; the multiplier goes to the indicator as given.
    if (!within(period, 2u, 100u)) return invalid("SuperTrend period must be between 2 and 100");
    // The highs set the bar count and the length floor; input of exactly period bars passes yet
    // yields no signal, since every bar falls in the warm-up.
    const std::size_t n = highs.size();
    if (n < period) return insufficient("Insufficient data for SuperTrend strategy");

    auto r = indicators_core::trend::super_trend::super_trend(highs, lows, closes, period, *c.multiplier);
    if (!r) return indicator_failed(std::move(r.error()));
    // Only transitions between -1 and 1 count; any other direction value on either bar gives 0.
    const auto& direction = r->direction;
    // The previous direction may lie in the warm-up: a change exactly at
    // bar `period` is reported.
    return signals_by_rule(n, [&](std::size_t i) {
      // With period 3, bars 0 to 2 give 0 and bar 3 is the first that compares directions, those
      // of bars 2 and 3.
      if (i < period) return 0;
      if (direction[i - 1] == -1 && direction[i] == 1) return 1;
      if (direction[i - 1] == 1 && direction[i] == -1) return -1;
      return 0;
    });
  }
};

}  // namespace

// Built at compile time from the struct's static members; the returned reference stays valid for
// the whole program.
const StrategyDescriptor& parabolic_sar() {
  static constexpr StrategyDescriptor d = describe<ParabolicSar>();
  return d;
}

const StrategyDescriptor& super_trend() {
  static constexpr StrategyDescriptor d = describe<SuperTrend>();
  return d;
}

}  // namespace strategies_core::trend
