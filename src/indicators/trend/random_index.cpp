#include "indicators/trend/random_index.hpp"

#include <cmath>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::random_index {

namespace {

// The close's place in the range, in percent; 0 where the range is not
// above 1e-10 (a NaN range too).
double raw_position(double highest, double lowest, double close) {
  const double range = highest - lowest;
  return std::fabs(range) > 1e-10 ? ((close - lowest) / range) * 100.0 : 0.0;
}

// Writes the three lines (d, j, k) in one pass: the moving extremes of a
// chunk side by side, the raw positions two at a time, then bar by bar their
// average (k) and the average of that (d), each as sma_internal computes it.
template <class Lines>
std::optional<IndicatorError> write_random_index(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::optional<std::uint32_t> r_period,
                                                 std::optional<std::uint32_t> k_period,
                                                 std::optional<std::uint32_t> d_period, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::size_t r = r_period.value_or(kDefaultRPeriod);
  const std::size_t kp = k_period.value_or(kDefaultKPeriod);
  const std::size_t dp = d_period.value_or(kDefaultDPeriod);
  const std::size_t n = highs.size();

  // The moving extremes start from the bar's own value and take a window
  // value only when strictly better: earlier NaNs are passed over, a NaN at
  // the bar itself stays. A window of 0 bars leaves the bar's own value.
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, r);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, r);
  kernels::SmaStream k_line(kp, n);
  kernels::SmaStream d_line(dp, n);
  const double* c = closes.data();
  lines.compute_finished([&](std::size_t first, std::size_t count, double* d, double* j, double* k) {
    alignas(64) double hh[kChunkValues];
    alignas(64) double ll[kChunkValues];
    highest.chunk(first, count, hh);
    lowest.chunk(first, count, ll);
    // The raw positions two bars a step (each lane the scalar steps), over
    // the highest high's buffer.
    double* const rsv = hh;
    std::size_t q = 0;
    for (; q + 2 <= count; q += 2) {
      const kernels::v2d low = kernels::load2(ll + q);
      const kernels::v2d range = kernels::load2(hh + q) - low;
      const kernels::v2d position = kernels::over_range(kernels::load2(c + first + q) - low, range, 1e-10);
      kernels::store2(rsv + q, position * kernels::splat(100.0));
    }
    for (; q < count; ++q) rsv[q] = raw_position(hh[q], ll[q], c[first + q]);
    // Local states: the running sums stay in registers, clear of the stores.
    kernels::SmaStream k_state = std::move(k_line);
    kernels::SmaStream d_state = std::move(d_line);
    for (q = 0; q < count; ++q) {
      const double kv = k_state.next(rsv[q]);
      const double dv = d_state.next(kv);
      k[q] = Lines::finish(kv);
      d[q] = Lines::finish(dv);
      j[q] = Lines::finish(kv * 3.0 - (dv + dv));
    }
    k_line = std::move(k_state);
    d_line = std::move(d_state);
  });
  return std::nullopt;
}

}  // namespace

Result<RandomIndexResult> random_index(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> r_period, std::optional<std::uint32_t> k_period,
                                       std::optional<std::uint32_t> d_period) {
  Lines<IntoVectors, 3> lines(highs.size());
  if (auto e = write_random_index(highs, lows, closes, r_period, k_period, d_period, lines)) {
    return std::unexpected(std::move(*e));
  }
  RandomIndexResult out;
  out.d = std::move(lines.line(0));
  out.j = std::move(lines.line(1));
  out.k = std::move(lines.line(2));
  return out;
}

std::optional<IndicatorError> random_index_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                std::optional<std::uint32_t> r_period,
                                                std::optional<std::uint32_t> k_period,
                                                std::optional<std::uint32_t> d_period, Lines<InPlaceFinite, 3>& lines) {
  return write_random_index(highs, lows, closes, r_period, k_period, d_period, lines);
}

}  // namespace indicators_core::trend::random_index
