// Anchored VWAP: the cumulative typical-price VWAP from a chosen bar on.
#pragma once

#include <array>
#include <string_view>
#include <cstddef>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::anchored_vwap {

// NaN before the anchor; from it on, running sums of tp * v and v (tp =
// (h + l + c) / 3) and out[i] = their quotient, unguarded (a zero volume sum
// gives NaN or an infinity). An anchor at or beyond the last bar + 1 gives all
// NaN. Unequal lengths give an empty series.
Series anchored_vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, std::size_t anchor);

// The parameters of `anchored_vwap` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("anchorIndex").fallback(0u)
                                       .means("Bar the cumulative sums start at")};

}  // namespace indicators_core::volume::anchored_vwap

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct AnchoredVwap {
  static constexpr std::string_view id = "anchored_vwap";
  static constexpr std::string_view name = "Anchored VWAP";
  static constexpr std::string_view description = "Cumulative VWAP of the typical price from an anchor bar";
  static constexpr const auto& params = anchored_vwap::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::volume
