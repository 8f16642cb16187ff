// Accumulation/distribution line.
#pragma once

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
