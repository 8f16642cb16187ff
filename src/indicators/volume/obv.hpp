// On-balance volume: a running total that adds a bar's volume when the close
// rises and subtracts it when the close falls.
#pragma once

#include "indicators/internal.hpp"

namespace indicators_core::volume::obv {

// out[0] = 0; later bars add (rising close), subtract (falling close) or keep
// (equal close, or a NaN close on either side) their volume. Unequal lengths
// and empty input give an empty series.
Series obv(SeriesView closes, SeriesView volumes);
// The length of obv's result: closes.size() when the lengths match, else 0.
std::size_t obv_length(SeriesView closes, SeriesView volumes);
// obv written into `out` (obv_length slots).
void obv_into(SeriesView closes, SeriesView volumes, std::span<double> out);

}  // namespace indicators_core::volume::obv
