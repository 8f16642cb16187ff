// Checks shared by the trend strategies.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "indicators/error.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/signals.hpp"

namespace strategies_core::trend {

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
