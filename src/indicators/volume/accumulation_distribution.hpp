// Accumulation/distribution line.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

// Running sum from the first bar of m[i] * volumes[i], with the close location
// m[i] = ((close - low) - (high - close)) / (high - low) when |high - low| > 1e-10,
// else 0 (so a NaN high or low contributes 0). No warm-up. Unequal lengths
// give an empty series (no error); empty inputs an empty series.
Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes);
// The length of its result: the common length, or 0 when the lengths differ.
std::size_t accumulation_distribution_length(SeriesView highs, SeriesView lows, SeriesView closes,
                                             SeriesView volumes);
// accumulation_distribution written into `out` (that many slots).
void accumulation_distribution_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                    std::span<double> out);

}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct AccumulationDistribution {
  static constexpr std::string_view id = "accumulation_distribution";
  static constexpr std::string_view name = "Accumulation Distribution";
  static constexpr std::string_view description =
      "Cumulative money flow volume from the close position within the range";
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("ad")};
};

}  // namespace indicators_core::volume
