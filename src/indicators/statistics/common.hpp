// Helpers shared by the statistics and market-breadth indicators.
#pragma once

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::statistics::detail {

inline constexpr std::string_view kNonFiniteText = "Input contains a non-finite value (NaN or Infinity)";

// True when every value of every series is finite (neither NaN nor infinite).
inline bool all_finite(std::initializer_list<SeriesView> series) {
  for (SeriesView s : series) {
    for (double x : s) {
      if (!std::isfinite(x)) return false;
    }
  }
  return true;
}

// Computation "Input contains a non-finite value (NaN or Infinity)".
inline std::unexpected<IndicatorError> non_finite_error() { return computation_error(std::string(kNonFiniteText)); }

// LengthMismatch naming series 1 when `second` is not as long as `first`.
inline std::optional<IndicatorError> second_length_mismatch(SeriesView first, SeriesView second) {
  return check_equal_lengths({first, second});
}

}  // namespace indicators_core::statistics::detail
