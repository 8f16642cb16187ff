// Pieces shared by the momentum indicators (not part of the public surface).
#pragma once

#include <cstdint>
#include <optional>

#include "indicators/internal.hpp"

namespace indicators_core::momentum::detail {

// The configured period, else the default.
inline std::size_t period_or(const std::optional<std::uint32_t>& configured, std::uint32_t fallback) {
  return configured ? *configured : fallback;
}

// Exponential average over `period` restarted at the first defined (non-NaN)
// value of `line`: NaN before that index, then ema_internal of the rest. A
// line with no defined value gives all NaN.
Series signal_from_first_defined(SeriesView line, std::size_t period);

// a - b where neither is NaN, NaN elsewhere.
Series difference(SeriesView a, SeriesView b);

}  // namespace indicators_core::momentum::detail
