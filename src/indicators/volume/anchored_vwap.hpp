// Anchored VWAP: the cumulative typical-price VWAP from a chosen bar on.
#pragma once

#include <array>
#include <cstddef>

#include "core/config.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::anchored_vwap {

// NaN before the anchor; from it on, running sums of tp * v and v (tp =
// (h + l + c) / 3) and out[i] = their quotient, unguarded (a zero volume sum
// gives NaN or an infinity). An anchor at or beyond the last bar + 1 gives all
// NaN. Unequal lengths give an empty series.
Series anchored_vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, std::size_t anchor);

// The parameters of `anchored_vwap` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("anchorIndex").fallback(0u)};

}  // namespace indicators_core::volume::anchored_vwap
