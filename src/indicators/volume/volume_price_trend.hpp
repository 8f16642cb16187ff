// Volume price trend: the cumulative sum of relative close changes times volume.
#pragma once

#include "indicators/internal.hpp"

namespace indicators_core::volume::volume_price_trend {

// flow[0] = 0, flow[j] = ((c[j] - c[j-1]) / c[j-1]) * v[j]; out = running sum
// of flow from bar 0. Unequal lengths and empty input give an empty series.
Series volume_price_trend(SeriesView closes, SeriesView volumes);

}  // namespace indicators_core::volume::volume_price_trend
