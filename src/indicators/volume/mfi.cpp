#include "indicators/volume/mfi.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "indicators/kernels.hpp"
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
  // the one `period` bars back, if any). The two flows and their sums run
  // side by side in the lanes of a vector ({rising, falling}), chosen by a
  // mask rather than a branch since the price goes up or down at random.
  // The flows of the last `period` bars wait in a ring for the bar at which
  // they leave the window. Beside each sum runs the first bar after its last
  // nonzero flow: a window that starts there or later holds none and sums to
  // exactly 0, whatever rounding remainder the running sum kept of the flows
  // that left it (a NaN counts as nonzero, and a NaN sum stays NaN).
  using kernels::v2d;
  const std::size_t window = std::min<std::size_t>(period, n);
  const auto ring = std::make_unique_for_overwrite<v2d[]>(std::max<std::size_t>(window, 1));
  std::size_t slot = 0;

  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* v = volumes.data();
  using kernels::v2m;
  double prev_tp_state = 0.0;
  v2d sums_state = kernels::splat(0.0);
  v2d quiet_state = kernels::splat(0.0);
  const double pf = period;
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        const v2d zero = kernels::splat(0.0);
        // Lane 0 takes the flow when the bar rises, lane 1 when it does not.
        const v2m lane_flip = {0, -1};
        double prev_tp = prev_tp_state;
        v2d sums = sums_state;
        // Per lane, as a double (exact for any series length).
        v2d quiet = quiet_state;
        // i + 1 as a double, counted rather than converted.
        double next = static_cast<double>(first);
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          const double tp = (h[i] + l[i] + c[i]) / 3.0;
          const double raw = tp * v[i];
          // Bar 0 counts as rising.
          const v2m rising = i == 0 ? v2m{-1, -1} : kernels::splat(tp) >= kernels::splat(prev_tp);
          const v2d flows = (rising ^ lane_flip) ? kernels::splat(raw) : zero;
          prev_tp = tp;
          sums += flows;
          if (period == 0) {
            // The value leaving the window is the newest one.
            sums -= flows;
          } else if (period < n) {
            if (i >= period) sums -= ring[slot];
            ring[slot] = flows;
            if (++slot == window) slot = 0;
          }
          next += 1.0;
          quiet = flows != zero ? kernels::splat(next) : quiet;
          // The window's first bar (i + 1 for an empty window).
          const v2d start = kernels::splat(i + 1 > period ? next - pf : 0.0);
          const v2m flat = quiet <= start;
          double p_sum = sums[0];
          double n_sum = sums[1];
          // Rare on moving prices: kept off the common path.
          if (flat[0] | flat[1]) [[unlikely]] {
            const v2d settled = flat & (sums == sums) ? zero : sums;
            p_sum = settled[0];
            n_sum = settled[1];
          }

          double ratio;
          if (n_sum != 0.0) {
            ratio = p_sum / n_sum;
          } else {
            ratio = p_sum == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
          }
          dst[k] = 100.0 - 100.0 / (1.0 + ratio);
        }
        prev_tp_state = prev_tp;
        sums_state = sums;
        quiet_state = quiet;
      },
      out);
  return out;
}

}  // namespace indicators_core::volume::mfi
