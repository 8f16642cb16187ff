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

using indicators_core::all_finite;
using indicators_core::kNonFiniteText;
using indicators_core::non_finite_error;

// LengthMismatch naming series 1 when `second` is not as long as `first`.
inline std::optional<IndicatorError> second_length_mismatch(SeriesView first, SeriesView second) {
  return check_equal_lengths({first, second});
}

}  // namespace indicators_core::statistics::detail
