// Flag/pennant + MACD continuation: a flag or pennant breakout whose MACD
// histogram points the same way signals in its direction.
#include <algorithm>

#include "indicators/momentum/macd.hpp"
#include "indicators/patterns/flags_pennants.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Strategy record read by describe<FlagPennantMacd>(); the highs and lows fall back to the closes
// when absent, and only the given ones are length-checked.
struct FlagPennantMacd {
  using Config = configs::FlagsPennantsMacdConfig;
  static constexpr std::string_view id = "flag_pennant_macd_continuation";
  static constexpr std::string_view name = "Flag/Pennant + MACD Continuation";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Flag/Pennant + MACD continuation";
  // Only four of the seven settings get a range here; consolidationBars, breakoutThreshold and
  // additionalBuffer have none.
  static constexpr std::string_view bounds =
      R"([{"param_name": "poleLength", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "macdFastPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "macdSlowPeriod", "min": 20.0, "max": 50.0, "step": 1.0}, {"param_name": "macdSignalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}])";

  static Config defaults() { return {10, 10, 0.02, 5, 12, 26, 9}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t pole = *c.pole_length;
    const std::uint32_t consolidation = *c.consolidation_bars;
    const std::uint32_t slow = *c.macd_slow_period;
    const std::uint32_t signal_period = *c.macd_signal_period;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n)) return invalid(std::string(kHighsLowsCloses));
    // The pole and the MACD warm-up overlap, so the longer counts and then the pause is added: the
    // defaults give max(10, 26 + 9) + 10 = 45 bars; summing in uint64 keeps the uint32 periods
    // from overflowing.
    const std::uint64_t required =
        std::max(std::uint64_t{pole}, std::uint64_t{slow} + signal_period) + std::uint64_t{consolidation};
    if (n < required) return too_few("Flag/Pennant + MACD", required, n);

    // The closes stand in for the opens, of which the detector reads only the length.
    auto pattern = indicators_core::patterns::flags_pennants::flags_pennants(
        closes, series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes, pole,
        consolidation, *c.breakout_threshold);
    // A pattern failure returns before the MACD is computed.
    if (!pattern) return indicator_failed(std::move(pattern.error()));
    auto lines = indicators_core::momentum::macd(
        closes, indicators_core::momentum::MACDConfig{*c.macd_fast_period, slow, signal_period});
    if (!lines) return indicator_failed(std::move(lines.error()));
    const SeriesView marks = *pattern;
    const SeriesView histogram = lines->histogram;

    return signals_by_rule(n, [&](std::size_t i) {
      // Bars before required stay 0 even where the pattern already marks a breakout.
      if (i < required) return 0;
      // A mark of 1 needs a positive histogram and -1 a negative one; a histogram of exactly 0
      // confirms neither, and any other mark value gives 0.
      if (value_at(marks, i) == 1.0 && value_at(histogram, i) > 0.0) return 1;
      if (value_at(marks, i) == -1.0 && value_at(histogram, i) < 0.0) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& flag_pennant_macd() {
  // The descriptor is built once at compile time, and the returned reference stays valid for the
  // whole program.
  static constexpr StrategyDescriptor d = describe<FlagPennantMacd>();
  return d;
}

}  // namespace strategies_core::composite
