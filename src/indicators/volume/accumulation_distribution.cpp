#include "indicators/volume/accumulation_distribution.hpp"

#include <cmath>

namespace indicators_core::volume {

Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || volumes.size() != n) return {};
  Series out(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double range = highs[i] - lows[i];
    // Close location value; a flat or undefined range contributes nothing.
    const double location = std::fabs(range) > 1e-10 ? ((closes[i] - lows[i]) - (highs[i] - closes[i])) / range : 0.0;
    sum += location * volumes[i];
    out[i] = sum;
  }
  return out;
}

}  // namespace indicators_core::volume
