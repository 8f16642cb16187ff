#include "indicators/volume/mfi.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::mfi {

Series mfi(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
           const std::optional<MFIConfig>& config) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return {};
  const std::size_t n = highs.size();
  if (n == 0) return {};
  const std::uint32_t period = config && config->period ? *config->period : MFIConfig::default_period;

  // One pass: typical price, the raw flow of rising and falling bars and
  // their moving sums (moving_sum_internal: add the newest, then subtract
  // the one `period` bars back, if any). The flows of the last `period`
  // bars wait in a ring for the bar at which they leave the window.
  const std::size_t window = std::min<std::size_t>(period, n);
  const auto rising_ring = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(window, 1));
  const auto falling_ring = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(window, 1));
  std::size_t slot = 0;

  Series out = make_series(n, 0.0);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* v = volumes.data();
  double* o = out.data();
  double prev_tp = 0.0;
  double p_sum = 0.0;
  double n_sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double tp = (h[i] + l[i] + c[i]) / 3.0;
    const double raw = tp * v[i];
    double rising;
    double falling;
    if (i == 0 || tp >= prev_tp) {
      rising = raw;
      falling = 0.0;
    } else {
      rising = 0.0;
      falling = raw;
    }
    prev_tp = tp;
    p_sum += rising;
    n_sum += falling;
    if (period == 0) {
      // The value leaving the window is the newest one.
      p_sum -= rising;
      n_sum -= falling;
    } else if (period < n) {
      if (i >= period) {
        p_sum -= rising_ring[slot];
        n_sum -= falling_ring[slot];
      }
      rising_ring[slot] = rising;
      falling_ring[slot] = falling;
      if (++slot == window) slot = 0;
    }

    double ratio;
    if (n_sum != 0.0) {
      ratio = p_sum / n_sum;
    } else {
      ratio = p_sum == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    o[i] = 100.0 - 100.0 / (1.0 + ratio);
  }
  return out;
}

}  // namespace indicators_core::volume::mfi
