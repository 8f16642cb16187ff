#include "indicators/trend/kaufman_efficiency_ratio.hpp"

#include <cmath>

#include "core/numeric.hpp"

namespace indicators_core::trend::kaufman_efficiency_ratio {

Series er_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = period; i < n; ++i) {
    if (period == 0) {
      out[i] = 0.0;
      continue;
    }
    const double change = std::fabs(values[i] - values[i - period]);
    // Each window's path is summed afresh, oldest step first.
    double path = 0.0;
    for (std::size_t j = i - period + 1; j <= i; ++j) path += std::fabs(values[j] - values[j - 1]);
    out[i] = path == 0.0 ? 0.0 : change / path;
  }
  return out;
}

}  // namespace indicators_core::trend::kaufman_efficiency_ratio
