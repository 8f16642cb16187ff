#include "indicators/volatility/true_range.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::true_range {

namespace {

// tr_internal over bars of equal length, a range of bars at a time, the
// non-finite check riding on the computation.
template <class Out>
std::optional<IndicatorError> write_tr(SeriesView highs, SeriesView lows, SeriesView closes, Out& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::size_t n = highs.size();
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  if (n == 0) return std::nullopt;
  if (!chunk_finite(h, 1) || !chunk_finite(l, 1) || !chunk_finite(c, 1)) return detail::non_finite_error().error();
  out.push(h[0] - l[0]);
  // The loop applies the target's non-finite rule itself (no pass of its
  // own). Each bar reads its own high, low and close and the close before.
  const auto chunk = [&](std::size_t first, std::size_t count, double* dst) {
    return kernels::true_range_run_finite(h, l, c, first, count, dst, Out::kFiniteRule);
  };
  if (!out.compute_finished(chunk)) return detail::non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> tr(SeriesView highs, SeriesView lows, SeriesView closes) {
  return series_result(highs.size(), [&](Lines<IntoVectors>& out) { return write_tr(highs, lows, closes, out); });
}

std::optional<IndicatorError> tr_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      Lines<InPlaceFinite>& line) {
  return write_tr(highs, lows, closes, line);
}

}  // namespace indicators_core::volatility::true_range
