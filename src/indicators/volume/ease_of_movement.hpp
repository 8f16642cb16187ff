// Ease of movement: midpoint change per unit of volume-scaled range,
// smoothed by a simple moving average.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::ease_of_movement {

inline constexpr std::uint32_t default_period = 14;  // supplied by callers
inline constexpr double kVolumeScale = 1e8;
inline constexpr double kRangeThreshold = 1e-10;

// mid = (h + l) * 0.5; distance[0] = mid[0], distance[i] = mid[i] - mid[i-1];
// box = (v / 1e8) / (h - l) when |h - l| > 1e-10, else 0; raw = distance / box,
// or 0 where box is 0; out = sma_internal(raw, period). Unequal lengths (lows,
// then volumes, against highs), empty input and a period of 0 give an empty
// series.
Series ease_of_movement(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period);
// The length of ease_of_movement's result: highs.size(), or 0 where it is
// empty.
std::size_t ease_of_movement_length(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period);
// ease_of_movement written into `out` (ease_of_movement_length slots).
void ease_of_movement_into(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period,
                           std::span<double> out);

// The parameters of `ease_of_movement` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period).positive()};

}  // namespace indicators_core::volume::ease_of_movement

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct EaseOfMovement {
  static constexpr std::string_view id = "ease_of_movement";
  static constexpr std::string_view name = "Ease of Movement";
  static constexpr std::string_view description = "Price movement relative to volume, averaged over a period";
  static constexpr const auto& params = ease_of_movement::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("emv")};
};

}  // namespace indicators_core::volume
