// Negative volume index: follows the close only on bars whose volume does
// not rise.
#pragma once

#include <array>
#include <optional>

#include "core/config.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::negative_volume_index {

inline constexpr double default_start = 1000.0;

// out[0] = start (1000 when absent, any value used as given); a bar with a
// strictly higher volume keeps the previous value, every other bar (lower or
// equal volume, or a NaN volume) moves it by the relative close change.
// Unequal lengths and empty input give an empty series.
Series negative_volume_index(SeriesView closes, SeriesView volumes, std::optional<double> start = std::nullopt);

// The parameters of `negative_volume_index` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<double>("start").fallback(default_start)};

}  // namespace indicators_core::volume::negative_volume_index
