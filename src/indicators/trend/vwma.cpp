#include "indicators/trend/vwma.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::vwma {

namespace {

// One pass: the moving sums of close·volume (moving_sum_internal over the
// products) and of volume side by side in the lanes of a vector, the same
// operations in each lane (the newest value added, then the one leaving
// subtracted; a leaving product is formed again, to the same bits), and
// whether the window holds a nonzero volume, which settles the volume sum of
// a window without one to 0. The non-finite check rides on the loop: a chunk
// with a NaN or infinite close or volume stops the writing.
template <class Writer>
std::optional<IndicatorError> write_vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period,
                                         Writer& out) {
  if (auto e = check_equal_lengths({closes, volumes})) return e;
  // No value of an empty pair is non-finite: the order of the errors holds.
  if (closes.empty()) return IndicatorError{Computation{"Arrays cannot be empty"}};
  const std::size_t p = period.value_or(kDefaultPeriod);
  const std::size_t n = closes.size();
  const double* c = closes.data();
  const double* v = volumes.data();
  using kernels::v2d;
  v2d sums = kernels::splat(0.0);  // {close·volume, volume}
  // The nonzero volumes in the window, as the position of the latest one: the
  // window [i - p + 1, i] holds none when latest + p <= i (never any with
  // p = 0).
  std::int64_t last = std::numeric_limits<std::int64_t>::min() / 2;
  const auto pi = static_cast<std::int64_t>(p);
  const bool finite = out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    v2d s = sums;
    std::int64_t latest = last;
    kernels::MaskOf<v2d> bad = {};
    // Bar i entering the sums, then (reading) its value: 0 where the volume
    // sum is 0, or where the window holds no volume and that sum is not NaN.
    const auto enter = [&](std::size_t i) {
      const v2d bar = {c[i], v[i]};
      kernels::note_non_finite(bar, bad);
      s += v2d{c[i] * v[i], v[i]};
      latest = v[i] != 0.0 ? static_cast<std::int64_t>(i) : latest;
    };
    const auto reading = [&](std::size_t i) {
      const bool settled = latest + pi <= static_cast<std::int64_t>(i) && !std::isnan(s[1]);
      const double den = settled ? 0.0 : s[1];
      const double q = s[0] / den;
      return den == 0.0 ? 0.0 : q;
    };
    std::size_t k = 0;
    for (; k < count && first + k < p; ++k) {
      enter(first + k);
      dst[k] = reading(first + k);
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const std::size_t j = i - p;
      enter(i);
      s -= v2d{c[j] * v[j], v[j]};
      dst[k] = reading(i);
    }
    sums = s;
    last = latest;
    return !kernels::any_lane(bad);
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period) {
  return series_result(closes.size(), [&](Lines<Grown>& out) { return write_vwma(closes, volumes, period, out); });
}

std::optional<IndicatorError> vwma_into(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period,
                                        std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_vwma(closes, volumes, period, writer);
}

}  // namespace indicators_core::trend::vwma
