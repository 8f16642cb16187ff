#include "indicators/volume/ease_of_movement.hpp"

#include <cmath>

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::ease_of_movement {

Series ease_of_movement(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period) {
  if (!detail::same_lengths({highs, lows, volumes}) || period == 0) return {};
  const std::size_t n = highs.size();
  Series raw(n);
  double previous_mid = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = (highs[i] + lows[i]) * 0.5;
    const double distance = i == 0 ? mid : mid - previous_mid;
    previous_mid = mid;
    const double range = highs[i] - lows[i];
    // A NaN range fails the test and counts as no usable range.
    const double box = std::fabs(range) > kRangeThreshold ? (volumes[i] / kVolumeScale) / range : 0.0;
    raw[i] = box != 0.0 ? distance / box : 0.0;
  }
  return sma_internal(raw, period);
}

}  // namespace indicators_core::volume::ease_of_movement
