// Volume profile: traded volume spread over equal-width price bins between
// the lowest low and the highest high, with the point of control and the
// high- and low-volume nodes.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

struct VolumeProfileResult {
  Series price_levels;      // lower edge of each bin: min_low + j * width
  Series volumes;           // volume assigned to each bin
  double point_of_control;  // level of the first largest bin above 0; price_levels[0] when none is
  double high_volume_node;  // level of the first largest bin, whatever its sign
  double low_volume_node;   // level of the first smallest bin
};

namespace volume_profile {

inline constexpr std::uint32_t default_bins = 50;  // supplied by callers
// Largest bin count the profile allocates (two series of 512 MiB each).
inline constexpr std::uint32_t max_bins = 1u << 26;

// Each bar spreads its volume evenly over the bins from its low's bin to its
// high's bin, both clamped to the last bin (a bar whose low lies above its
// high spans the same bins from the other side), so the bins always hold the
// whole volume. A zero price range gives one bin at that price holding the
// total volume; no bars give empty series and prices of 0.
// Errors: LengthMismatch when lows or volumes are shorter than highs (only
// the first highs.size() values of longer ones are read); Computation "bins
// must be greater than zero" for 0 bins over a non-zero range.
// Throws std::bad_alloc when a non-zero range asks for more than max_bins bins.
Result<VolumeProfileResult> volume_profile(SeriesView highs, SeriesView lows, SeriesView volumes,
                                           std::uint32_t bins);

// The parameters of `volume_profile` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("bins").fallback(default_bins).positive()};

}  // namespace volume_profile
}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct VolumeProfile {
  static constexpr std::string_view id = "volume_profile";
  static constexpr std::string_view name = "Volume Profile";
  static constexpr std::string_view description = "Volume distributed over price bins with point of control";
  static constexpr const auto& params = volume_profile::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr bool scaled = true;
};

}  // namespace indicators_core::volume
