// Pieces shared by the chart and candlestick pattern strategies: the bar
// series with the closes standing in for absent ones, the short-input rule
// and the mapping of detector values to signals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/patterns/common.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core::patterns {

inline constexpr std::string_view kCategory = "patterns";

// The detectors' swing points as the strategies use them: a pattern takes
// part in a bar's signal only from the bar at which its swing points are
// known (indicators_core::patterns::common::Swings).
inline constexpr auto kSwingsAsKnown = indicators_core::patterns::common::Swings::known;

// Opens, highs and lows, each the closes when absent, and the closes.
struct Bars {
  SeriesView opens;
  SeriesView highs;
  SeriesView lows;
  SeriesView closes;

  explicit Bars(const StrategyInput& input)
      : opens(series_or_closes(input.opens, input)),
        highs(series_or_closes(input.highs, input)),
        lows(series_or_closes(input.lows, input)),
        closes(input.closes) {}

  bool equal_lengths() const { return strategies_core::equal_lengths({opens, highs, lows, closes}); }
};

// A detector value as a signal: above 0.5 buys, below -0.5 sells, anything
// else (NaN included) is no action.
inline std::int8_t signal_of(double v) {
  if (v > 0.5) return 1;
  if (v < -0.5) return -1;
  return 0;
}

inline SignalSeries signals_of(SeriesView values) {
  return signals_by_rule(values.size(), [&](std::size_t i) { return signal_of(values[i]); });
}

// A detector's answer as signals, its error passed up unchanged.
inline StrategyResult<SignalSeries> signals_or_error(const indicators_core::Result<indicators_core::Series>& r) {
  if (!r) return indicator_failed(r.error());
  return signals_of(*r);
}

// Two one-sided detector answers merged bar by bar, the bullish one first:
// 1 where `bullish` is above 0.5, else -1 where `bearish` is below -0.5.
inline SignalSeries merge_signals(SeriesView bullish, SeriesView bearish) {
  return signals_by_rule(bullish.size(), [&](std::size_t i) {
    if (bullish[i] > 0.5) return 1;
    if (i < bearish.size() && bearish[i] < -0.5) return -1;
    return 0;
  });
}

// The short-input rule: with fewer than `least` highs (the closes when the
// highs are absent) nothing can be detected and the run yields zeros, one per
// high. Series of different lengths have no common bars, so they fail
// instead of answering zeros. Empty when the input is long enough.
inline std::optional<StrategyResult<SignalSeries>> short_input(const Bars& bars, std::uint64_t least) {
  if (bars.highs.size() >= least) return std::nullopt;
  if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
  return SignalSeries(bars.highs.size(), 0);
}

}  // namespace strategies_core::patterns
