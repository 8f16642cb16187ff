#include "indicators/volume/accumulation_distribution.hpp"

#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume {

Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || volumes.size() != n) return {};
  Series out = reserved_series(n);
  double running = 0.0;
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        double sum = running;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          sum += money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];
          dst[k] = sum;
        }
        running = sum;
      },
      out);
  return out;
}

}  // namespace indicators_core::volume
