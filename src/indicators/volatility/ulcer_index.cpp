#include "indicators/volatility/ulcer_index.hpp"

#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::ulcer_index {

namespace {

using kernels::v2d;

// The squared percentage distance of value x below the window maximum
// `peak`; NaN where the window is not full (peak NaN) or its maximum is 0.
double square_at(double x, double peak) {
  if (std::isnan(peak) || peak == 0.0) return velmora_core::kNaN;
  const double d = (x - peak) / peak * 100.0;
  return d * d;
}

// The correctly rounded root of each lane (NaN for a NaN lane).
v2d root(v2d x) {
#if defined(__SSE2__)
  return __builtin_ia32_sqrtpd(x);
#else
  return v2d{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// The index in one pass, a chunk at a time: the window maxima of the chunk
// (rolling_max's folds), the squared percentage distances, their running
// mean bar by bar (sma_internal's, the leaving square read back from a ring)
// and the roots. The non-finite check runs chunk by chunk just ahead of the
// loops that read the same values.
template <class Out>
std::optional<IndicatorError> write_ulcer_index(SeriesView values, std::optional<std::uint32_t> period, Out& out) {
  if (values.empty()) return IndicatorError{Computation{"Closings array cannot be empty"}};
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};

  const std::size_t n = values.size();
  const double* v = values.data();
  if (p > n) {
    // No full window: every maximum, square and mean is NaN.
    if (!all_finite_values(values)) return non_finite_error().error();
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  kernels::FullWindowExtremes<kernels::Greater> peaks(v, n, p, -std::numeric_limits<double>::infinity());
  kernels::SmaStream means(p, n);
  const bool finite = out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    if (!chunk_finite(v + first, count)) return false;
    alignas(64) double square[kChunkValues];
    peaks.chunk(first, count, square);
    // The squared distances two bars a step (each lane the scalar steps);
    // NaN where the window is not full or its maximum is 0.
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const v2d peak = kernels::load2(square + k);
      const v2d d = (kernels::load2(v + first + k) - peak) / peak * kernels::splat(100.0);
      const auto undefined = (peak != peak) | (peak == kernels::splat(0.0));
      kernels::store2(square + k, undefined ? kernels::splat(velmora_core::kNaN) : d * d);
    }
    for (; k < count; ++k) square[k] = square_at(v[first + k], square[k]);
    // A local state: the running sum stays in registers, clear of the stores.
    kernels::SmaStream mean = std::move(means);
    for (k = 0; k < count; ++k) dst[k] = mean.next(square[k]);
    // The running sum may leave a rounding residue just below 0 where the
    // exact mean is 0: read it as 0 rather than taking the root of it. The
    // root of a NaN mean is NaN.
    for (k = 0; k + 2 <= count; k += 2) {
      const v2d a = kernels::load2(dst + k);
      kernels::store2(dst + k, root(a < kernels::splat(0.0) ? kernels::splat(0.0) : a));
    }
    if (k < count) dst[k] = std::isnan(dst[k]) ? dst[k] : std::sqrt(dst[k] < 0.0 ? 0.0 : dst[k]);
    means = std::move(mean);
    return true;
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> ulcer_index(SeriesView values, std::optional<std::uint32_t> period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_ulcer_index(values, period, out); });
}

std::optional<IndicatorError> ulcer_index_into(SeriesView values, std::optional<std::uint32_t> period,
                                               std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_ulcer_index(values, period, lines);
}

}  // namespace indicators_core::volatility::ulcer_index
