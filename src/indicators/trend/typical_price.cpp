#include "indicators/trend/typical_price.hpp"

#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::typical_price {

namespace {

// (high + low + close) / 3 per bar, two bars per vector (the same operations
// in each lane); a bar whose high, low and close are one number has that
// number as its mean (a zero as +0), not the rounded sum's third (a sum that
// overflows kept). Answers
// true when every sum is finite: then so is every input (a NaN or infinite
// input makes its sum NaN or infinite), while a non-finite sum may also come
// from finite inputs that overflow.
bool typical_prices(const double* h, const double* l, const double* c, std::size_t count, double* dst) {
  const kernels::v2d three = kernels::splat(3.0);
  const kernels::v2d zero = kernels::splat(0.0);
  kernels::v2m bad = {0, 0};
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const kernels::v2d high = kernels::load2(h + k);
    const kernels::v2d low = kernels::load2(l + k);
    const kernels::v2d close = kernels::load2(c + k);
    const kernels::v2d sum = high + low + close;
    bad |= reinterpret_cast<kernels::v2m>(sum - sum);
    const kernels::v2m one_number = (high == low) & (low == close) & (sum - sum == zero);
    kernels::store2(dst + k, one_number ? close + zero : sum / three);
  }
  bool finite = (bad[0] | bad[1]) == 0;
  for (; k < count; ++k) {
    const double sum = h[k] + l[k] + c[k];
    finite = finite && std::isfinite(sum);
    dst[k] = h[k] == l[k] && l[k] == c[k] && std::isfinite(sum) ? c[k] + 0.0 : sum / 3.0;
  }
  return finite;
}

// The checked indicator: equal lengths, then the bars a range at a time,
// the non-finite check riding on the computation.
template <class Writer>
std::optional<IndicatorError> write_typical_price(SeriesView highs, SeriesView lows, SeriesView closes, Writer& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const std::size_t n = highs.size();
  const bool finite = out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // The check rides on the computation: only a chunk with a non-finite
    // sum looks at its inputs one by one.
    if (typical_prices(h + first, l + first, c + first, count, dst)) return true;
    return chunk_finite(h + first, count) && chunk_finite(l + first, count) && chunk_finite(c + first, count);
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  Lines<IntoVectors> out(n);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    typical_prices(highs.data() + first, lows.data() + first, closes.data() + first, count, dst);
  });
  return out.take();
}

Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes) {
  return series_result(highs.size(), [&](Lines<IntoVectors>& out) { return write_typical_price(highs, lows, closes, out); });
}

std::optional<IndicatorError> typical_price_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_typical_price(highs, lows, closes, writer);
}

}  // namespace indicators_core::trend::typical_price
