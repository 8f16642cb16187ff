#include "indicators/momentum/stochastic_oscillator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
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

  using velmora_core::kNaN;
  StochResult out{make_series(n, kNaN), make_series(n, kNaN)};
  if (kp > n) return out;

  // One pass, block by block: the highest high and lowest low of each full
  // window (as rolling_max and detail::rolling_min), %K, and %D as the
  // running average of %K from index kp - 1 on (NaN while a NaN %K is in
  // its window).
  const double* c = closes.data();
  double* k = out.k.data();
  double* d = out.d.data();
  kernels::FullWindowExtremes<kernels::Greater> highest(highs.data(), n, kp, -std::numeric_limits<double>::infinity());
  kernels::FullWindowExtremes<kernels::Less> lowest(lows.data(), n, kp, std::numeric_limits<double>::infinity());
  const std::size_t first = kp - 1;
  const bool with_d = dp <= n - first;
  kernels::RunningMean mean(dp);
  double hh[kernels::kBlockBars];
  double ll[kernels::kBlockBars];
  for (std::size_t i0 = 0; i0 < n; i0 += kernels::kBlockBars) {
    const std::size_t count = std::min(kernels::kBlockBars, n - i0);
    highest.block(i0, count, hh);
    lowest.block(i0, count, ll);
    for (std::size_t b = 0; b < count; ++b) {
      const std::size_t i = i0 + b;
      if (i < first) continue;
      const double range = hh[b] - ll[b];
      if (range > 1e-10) k[i] = (c[i] - ll[b]) / range * 100.0;
      if (!with_d) continue;
      // Position j = i - (kp - 1) in the %K line from index kp - 1.
      const std::size_t j = i - first;
      mean.add(k[i]);
      if (j >= dp) mean.remove(k[i - dp]);
      if (j + 1 >= dp) d[i] = mean.mean();
    }
  }
  return out;
}

}  // namespace indicators_core::momentum
