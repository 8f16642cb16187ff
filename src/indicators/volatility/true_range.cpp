#include "indicators/volatility/true_range.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::true_range {

Result<Series> tr(SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  // tr_internal over bars of equal length, with the non-finite check run
  // chunk by chunk ahead of the computation that reads the same values.
  const std::size_t n = highs.size();
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  if (n == 0) return Series{};
  if (!chunk_finite(h, 1) || !chunk_finite(l, 1) || !chunk_finite(c, 1)) return detail::non_finite_error();
  Lines<Grown> out(n);
  out.push(h[0] - l[0]);
  const bool finite = out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    return kernels::true_range_run_finite(h, l, c, first, count, dst);
  });
  if (!finite) return detail::non_finite_error();
  return out.take();
}

}  // namespace indicators_core::volatility::true_range
