// Kaufman efficiency ratio: net change over the path travelled.
#pragma once

#include <array>
#include <cstddef>

#include "core/config.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::kaufman_efficiency_ratio {

// Position i ≥ period holds |values[i] − values[i − period]| divided by
// Σ |values[j] − values[j − 1]| over j = i − period + 1 .. i (summed in that
// order), or 0 where that path is 0; a period of 0 gives 0 there. Positions
// below period are NaN; all NaN when period ≥ the length. Cannot fail.
Series er_internal(SeriesView values, std::size_t period);

// The parameters of `kaufman_efficiency_ratio` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(10u)};

}  // namespace indicators_core::trend::kaufman_efficiency_ratio
