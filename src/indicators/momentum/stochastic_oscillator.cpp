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
  if (kp > n) return {Series(n, kNaN), Series(n, kNaN)};

  // One pass, block by block: the highest high and lowest low of each full
  // window (as rolling_max and detail::rolling_min), %K, and %D as the
  // running average of %K from index kp - 1 on (NaN while a NaN %K is in
  // its window). Both lines are written once.
  const double* c = closes.data();
  StochResult out{reserved_series(n), reserved_series(n)};
  kernels::FullWindowExtremes<kernels::Greater> highest(highs.data(), n, kp, -std::numeric_limits<double>::infinity());
  kernels::FullWindowExtremes<kernels::Less> lowest(lows.data(), n, kp, std::numeric_limits<double>::infinity());
  const std::size_t first_k = kp - 1;
  const bool with_d = dp <= n - first_k;
  kernels::RunningMean running(dp);
  const double* k_line = out.k.data();  // stable: reserved for n values
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* k, double* d) {
        kernels::RunningMean mean = running;
        // %K at position q, from this chunk or an earlier one.
        const auto k_at = [&](std::size_t q) { return q >= first ? k[q - first] : k_line[q]; };
        for (std::size_t b0 = 0; b0 < count; b0 += kernels::kBlockBars) {
          const std::size_t bars = std::min(kernels::kBlockBars, count - b0);
          double hh[kernels::kBlockBars];
          double ll[kernels::kBlockBars];
          highest.block(first + b0, bars, hh);
          lowest.block(first + b0, bars, ll);
          for (std::size_t b = 0; b < bars; ++b) {
            const std::size_t i = first + b0 + b;
            const std::size_t at = b0 + b;
            k[at] = kNaN;
            d[at] = kNaN;
            if (i < first_k) continue;
            const double range = hh[b] - ll[b];
            if (range > 1e-10) k[at] = (c[i] - ll[b]) / range * 100.0;
            if (!with_d) continue;
            // Position j = i - (kp - 1) in the %K line from index kp - 1.
            const std::size_t j = i - first_k;
            mean.add(k[at]);
            if (j >= dp) mean.remove(k_at(i - dp));
            if (j + 1 >= dp) d[at] = mean.mean();
          }
        }
        running = mean;
      },
      out.k, out.d);
  return out;
}

}  // namespace indicators_core::momentum
