#include "indicators/momentum/stochastic_oscillator.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

StochResult stochastic_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                                  const std::optional<StochConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  // A zero period falls back to the default, as an absent one does.
  std::size_t kp = config && config->k_period ? *config->k_period : 0;
  std::size_t dp = config && config->d_period ? *config->d_period : 0;
  if (kp == 0) kp = kStochDefaultK;
  if (dp == 0) dp = kStochDefaultD;

  const Series hh = rolling_max(highs, kp);
  const Series ll = detail::rolling_min(lows, kp);
  StochResult out;
  out.k.assign(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(hh[i]) || std::isnan(ll[i])) continue;
    const double range = hh[i] - ll[i];
    if (range > 1e-10) out.k[i] = (closes[i] - ll[i]) / range * 100.0;
  }
  out.d.assign(n, velmora_core::kNaN);
  if (kp <= n) {
    const Series d = sma_internal(SeriesView(out.k).subspan(kp - 1), dp);
    for (std::size_t j = 0; j < d.size(); ++j) out.d[kp - 1 + j] = d[j];
  }
  return out;
}

}  // namespace indicators_core::momentum
