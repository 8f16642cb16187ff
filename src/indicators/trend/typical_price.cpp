#include "indicators/trend/typical_price.hpp"

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::typical_price {

namespace {

// (high + low + close) / 3 per bar, two bars per vector (the same operations
// in each lane).
void typical_prices(const double* h, const double* l, const double* c, std::size_t count, double* dst) {
  const kernels::v2d three = kernels::splat(3.0);
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const kernels::v2d sum = kernels::load2(h + k) + kernels::load2(l + k) + kernels::load2(c + k);
    kernels::store2(dst + k, sum / three);
  }
  for (; k < count; ++k) dst[k] = (h[k] + l[k] + c[k]) / 3.0;
}

// The checked indicator: equal lengths, then the non-finite check chunk by
// chunk ahead of the computation that reads the same values.
template <class Writer>
std::optional<IndicatorError> write_typical_price(SeriesView highs, SeriesView lows, SeriesView closes, Writer& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const bool finite = out.computed(highs.size(), [&](std::size_t first, std::size_t count, double* dst) {
    if (!chunk_finite(h + first, count) || !chunk_finite(l + first, count) || !chunk_finite(c + first, count)) {
      return false;
    }
    typical_prices(h + first, l + first, c + first, count, dst);
    return true;
  });
  if (!finite) return IndicatorError{Computation{std::string(kNonFiniteText)}};
  return std::nullopt;
}

}  // namespace

Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  SeriesWriter out(n);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    typical_prices(highs.data() + first, lows.data() + first, closes.data() + first, count, dst);
  });
  return out.take();
}

Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes) {
  return series_result(highs.size(), [&](SeriesWriter& out) { return write_typical_price(highs, lows, closes, out); });
}

std::optional<IndicatorError> typical_price_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::span<double> out) {
  SpanWriter writer(out);
  return write_typical_price(highs, lows, closes, writer);
}

}  // namespace indicators_core::trend::typical_price
