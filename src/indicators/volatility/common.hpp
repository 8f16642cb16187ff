// Helpers shared by the volatility indicators: the non-finite input test and
// trailing window extremes that pass over NaN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility::detail {

using indicators_core::all_finite;
using indicators_core::kNonFiniteText;
using indicators_core::non_finite_error;

// InvalidPeriod(0).
inline std::unexpected<IndicatorError> zero_period_error() { return fail(InvalidPeriod{0}); }

// The trailing window of bar i: bars i + 1 - min(i + 1, period) .. i, that is
// the `period` bars ending at i, shortened at the start of the series (empty
// when period is 0).
//
// window_max[i]: the largest value of the window, NaN values passed over; a
// window without any number gives -inf. window_min likewise (+inf).
// Both run in O(n) with a monotonic deque of indices.
Series window_max(SeriesView values, std::size_t period);
Series window_min(SeriesView values, std::size_t period);

// Clamps x to [-100, 100]; NaN stays NaN.
constexpr double clamp100(double x) {
  if (x > 100.0) return 100.0;
  if (x < -100.0) return -100.0;
  return x;
}

}  // namespace indicators_core::volatility::detail
