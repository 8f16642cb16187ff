#include "indicators/trend/linreg.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::linreg {

namespace {

using kernels::v2d;

// Sums of y and y * x over 2 * L consecutive windows side by side (each lane
// the scalar loop of one window); x runs p - 1 .. 0 from the oldest value.
template <std::size_t L>
void window_sums(const double* s, std::size_t p, v2d* sy, v2d* sxy) {
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) sy[j] = sxy[j] = kernels::splat(0.0);
  for (std::size_t k = 0; k < p; ++k) {
    const v2d x = kernels::splat(static_cast<double>(p - 1 - k));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const v2d y = kernels::load2(s + k + 2 * j);
      sy[j] += y;
      sxy[j] += y * x;
    }
  }
}

}  // namespace

Result<Series> linreg(SeriesView values, const std::optional<LinRegConfig>& config) {
  const LinRegConfig cfg = config.value_or(LinRegConfig{});
  const std::size_t p = cfg.period.value_or(LinRegConfig::default_period);
  const std::uint32_t offset = cfg.offset.value_or(LinRegConfig::default_offset);
  if (p == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out = make_series(n, velmora_core::kNaN);
  if (n < p) return out;

  const double pf = static_cast<double>(p);
  // Signed reading position: p − 1 − offset may lie before x = 0.
  const double at = static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset));
  // The sums of x and x^2 are the same for every window: summed once, in the
  // order every window would sum them.
  double sx = 0.0;
  double sxx = 0.0;
  for (std::size_t k = 0; k < p; ++k) {
    const double x = static_cast<double>(p - 1 - k);
    sx += x;
    sxx += x * x;
  }
  const double den = sxx * pf - sx * sx;
  if (!(std::fabs(den) > 1e-10)) return out;
  const auto fit = [&](double sy, double sxy) {
    const double slope = (sxy * pf - sy * sx) / den;
    const double intercept = (sy - sx * slope) / pf;
    return intercept + slope * at;
  };

  const double* v = values.data();
  double* o = out.data();
  std::size_t i = p - 1;
  for (; n - i >= 2 * kernels::kChains; i += 2 * kernels::kChains) {
    v2d sy[kernels::kChains];
    v2d sxy[kernels::kChains];
    window_sums<kernels::kChains>(v + (i + 1 - p), p, sy, sxy);
    // The fit of each lane, in lanes.
    const v2d pfv = kernels::splat(pf);
    const v2d sxv = kernels::splat(sx);
    const v2d denv = kernels::splat(den);
    const v2d atv = kernels::splat(at);
    for (std::size_t j = 0; j < kernels::kChains; ++j) {
      const v2d slope = (sxy[j] * pfv - sy[j] * sxv) / denv;
      const v2d intercept = (sy[j] - sxv * slope) / pfv;
      kernels::store2(o + i + 2 * j, intercept + slope * atv);
    }
  }
  for (; i < n; ++i) {
    const std::size_t start = i + 1 - p;
    double sy = 0.0;
    double sxy = 0.0;
    for (std::size_t k = 0; k < p; ++k) {
      const double x = static_cast<double>(p - 1 - k);
      const double y = v[start + k];
      sy += y;
      sxy += y * x;
    }
    o[i] = fit(sy, sxy);
  }
  return out;
}

}  // namespace indicators_core::trend::linreg
