// Helpers shared by the volatility indicators: the non-finite input test and
// the errors they share.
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

// Clamps x to [-100, 100]; NaN stays NaN.
constexpr double clamp100(double x) {
  if (x > 100.0) return 100.0;
  if (x < -100.0) return -100.0;
  return x;
}

}  // namespace indicators_core::volatility::detail
