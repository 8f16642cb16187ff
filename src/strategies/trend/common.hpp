// Signal rules and checks shared by the trend strategies.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "indicators/error.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/signals.hpp"

namespace strategies_core::trend {

// n signals: 0 before bar `from`; then 1 where a crosses above b, else -1
// where it crosses below, else 0.
inline SignalSeries crossing_signals(SeriesView a, SeriesView b, std::size_t n, std::size_t from) {
  return signals_by_rule(n, [&](std::size_t i) {
    if (i < from) return 0;
    if (crosses_above(a, b, i)) return 1;
    if (crosses_below(a, b, i)) return -1;
    return 0;
  });
}

// n signals: 0 before bar `from`; then 1 where s rises through the level,
// else -1 where it falls through it, else 0.
inline SignalSeries level_crossing_signals(SeriesView s, double level, std::size_t n, std::size_t from) {
  return signals_by_rule(n, [&](std::size_t i) {
    if (i < from) return 0;
    if (crosses_above_level(s, i, level)) return 1;
    if (crosses_below_level(s, i, level)) return -1;
    return 0;
  });
}

inline bool all_finite(SeriesView s) {
  for (const double v : s) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The Computation error a strategy raises itself for a NaN or infinite close.
inline std::unexpected<StrategyError> non_finite_input() {
  return indicator_failed(indicators_core::IndicatorError{
      indicators_core::Computation{std::string("Input contains a non-finite value (NaN or Infinity)")}});
}

}  // namespace strategies_core::trend
