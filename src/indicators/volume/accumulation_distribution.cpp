#include "indicators/volume/accumulation_distribution.hpp"

#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume {

Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || volumes.size() != n) return {};
  Series out = make_series(n, 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];
    out[i] = sum;
  }
  return out;
}

}  // namespace indicators_core::volume
