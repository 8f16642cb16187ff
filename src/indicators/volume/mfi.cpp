#include "indicators/volume/mfi.hpp"

#include <limits>

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::mfi {

Series mfi(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
           const std::optional<MFIConfig>& config) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return {};
  const std::size_t n = highs.size();
  if (n == 0) return {};
  const std::uint32_t period = config && config->period ? *config->period : MFIConfig::default_period;

  Series tp(n);
  for (std::size_t i = 0; i < n; ++i) tp[i] = (highs[i] + lows[i] + closes[i]) / 3.0;
  Series rising(n);
  Series falling(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double raw = tp[i] * volumes[i];
    if (i == 0 || tp[i] >= tp[i - 1]) {
      rising[i] = raw;
      falling[i] = 0.0;
    } else {
      rising[i] = 0.0;
      falling[i] = raw;
    }
  }
  const Series p_sum = moving_sum_internal(rising, period);
  const Series n_sum = moving_sum_internal(falling, period);

  Series out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double ratio;
    if (n_sum[i] != 0.0) {
      ratio = p_sum[i] / n_sum[i];
    } else {
      ratio = p_sum[i] == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    out[i] = 100.0 - 100.0 / (1.0 + ratio);
  }
  return out;
}

}  // namespace indicators_core::volume::mfi
