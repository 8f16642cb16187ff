#include "indicators/volatility/keltner_channel.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::keltner_channel {

Result<BBResult> kc(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();

  // The middle line is ema_internal of the closes; then one pass over the
  // true ranges of a chunk (tr_internal), their Wilder average
  // (rma_internal) and the bands, which are written once.
  const std::size_t n = highs.size();
  BBResult out;
  out.middle = ema_internal(closes, p);
  out.upper = reserved_series(n);
  out.lower = reserved_series(n);
  kernels::WilderAverage average(p);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* mid = out.middle.data();
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* upper, double* lower) {
        // The true ranges go to `lower`, their averages to `upper`, and both
        // are replaced by the bands.
        if (first == 0) {
          lower[0] = h[0] - l[0];
          kernels::true_range_run(h, l, c, 1, count - 1, lower + 1);
        } else {
          kernels::true_range_run(h, l, c, first, count, lower);
        }
        average.run(lower, first, count, upper);
        for (std::size_t k = 0; k < count; ++k) {
          const double m = mid[first + k];
          const double band = 2.0 * upper[k];
          if (std::isnan(m) || std::isnan(band)) {
            upper[k] = lower[k] = velmora_core::kNaN;
          } else {
            upper[k] = m + band;
            lower[k] = m - band;
          }
        }
      },
      out.upper, out.lower);
  return out;
}

}  // namespace indicators_core::volatility::keltner_channel
