// Volume profile: traded volume spread over equal-width price bins between
// the lowest low and the highest high, with the point of control and the
// high- and low-volume nodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// The profile in two steps, for a caller that provides the memory of the
// two series: `shape` reads the bars once and answers how many bins the
// profile has and where they lie (the errors and the throw of
// volume_profile, in its order); `volume_profile_into` then writes the
// price levels and the volumes of those bins into two spans of
// `shape.count` values each (allocating nothing, throwing nothing) and
// answers the three nodes. Together they give volume_profile's values bit
// for bit.
struct Shape {
  std::size_t count = 0;  // bins written: 0 for no bars, 1 for a zero price range
  bool flat = false;      // a zero price range: one bin at min_low holding the total volume
  double min_low = 0.0;
  double width = 0.0;
};
struct Nodes {
  double point_of_control = 0.0;
  double high_volume_node = 0.0;
  double low_volume_node = 0.0;
};
Result<Shape> shape(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t bins);
Nodes volume_profile_into(const Shape& shape, SeriesView highs, SeriesView lows, SeriesView volumes,
                          std::span<double> price_levels, std::span<double> bin_volumes) noexcept;

// The parameters of `volume_profile` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("bins").fallback(default_bins).positive()
                                       .means("Equal-width price bins between the lowest low and the highest high")};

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
