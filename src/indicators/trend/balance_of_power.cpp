/*
 * Computes balance of power bar by bar from four equal-length price series. write_bop does the
 * length check and the arithmetic once, for both the result-returning entry point and the one
 * writing into a caller's span, each of which passes its own writer. The writer hands out chunks
 * through computed, and each chunk is worked two bars per vector, with a scalar tail for an odd
 * leftover.
 */
#include "indicators/trend/balance_of_power.hpp"

#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::balance_of_power {

namespace {

template <class Writer>
std::optional<IndicatorError> write_bop(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                        Writer& out) {
  // The length check returns before computed is called, so a mismatch leaves `out` unwritten.
  if (auto e = check_equal_lengths({opens, highs, lows, closes})) return e;
  const std::size_t n = opens.size();
  const double* o = opens.data();
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // Two bars per vector; a flat range gives 0.
    using kernels::v2d;
    std::size_t k = 0;
    // With count 5, the vector loop takes k = 0 and 2 and the tail takes k = 4; input indices are
    // offset by first, dst indices are not.
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const v2d range = kernels::load2(h + i) - kernels::load2(l + i);
      const v2d body = kernels::load2(c + i) - kernels::load2(o + i);
      kernels::store2(dst + k, kernels::over_range(body, range, 1e-10));
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double range = h[i] - l[i];
      // Uses the threshold passed to over_range above; a NaN range fails the comparison and gives
      // 0.
      dst[k] = std::fabs(range) > 1e-10 ? (c[i] - o[i]) / range : 0.0;
    }
  });
  return std::nullopt;
}

}  // namespace

Result<Series> balance_of_power(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes) {
  return series_result(opens.size(), [&](Lines<IntoVectors>& out) { return write_bop(opens, highs, lows, closes, out); });
}

std::optional<IndicatorError> balance_of_power_into(SeriesView opens, SeriesView highs, SeriesView lows,
                                                    SeriesView closes, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_bop(opens, highs, lows, closes, writer);
}

}  // namespace indicators_core::trend::balance_of_power
