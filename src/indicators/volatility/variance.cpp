#include "indicators/volatility/variance.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::variance {

namespace {

using kernels::v2d;

// Sums of x and x^2 over 2 * L consecutive windows side by side (each lane
// the scalar loop of one window), then E[x^2] - E[x]^2.
template <std::size_t L>
void variance_block(const double* s, std::size_t p, double pd, double* o) {
  v2d s1[L];
  v2d s2[L];
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) s1[j] = s2[j] = kernels::splat(0.0);
  for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const v2d x = kernels::load2(s + k + 2 * j);
      s1[j] += x;
      s2[j] += x * x;
    }
  }
  const v2d pv = kernels::splat(pd);
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) {
    const v2d mean = s1[j] / pv;
    kernels::store2(o + 2 * j, s2[j] / pv - mean * mean);
  }
}

}  // namespace

Result<Series> variance(SeriesView values, const std::optional<VarianceConfig>& config) {
  const std::uint32_t period =
      config ? config->period.value_or(VarianceConfig::default_period) : VarianceConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  const double pd = static_cast<double>(p);
  Series out = make_series(n, velmora_core::kNaN);
  if (p > n) return out;
  const double* v = values.data();
  double* o = out.data();
  std::size_t i = p - 1;
  for (; n - i >= 2 * kernels::kChains; i += 2 * kernels::kChains) {
    variance_block<kernels::kChains>(v + (i + 1 - p), p, pd, o + i);
  }
  for (; n - i >= 2; i += 2) variance_block<1>(v + (i + 1 - p), p, pd, o + i);
  for (; i < n; ++i) {
    double s1 = 0.0, s2 = 0.0;
    for (double x : values.subspan(i + 1 - p, p)) {
      s1 += x;
      s2 += x * x;
    }
    const double mean = s1 / pd;
    o[i] = s2 / pd - mean * mean;
  }
  return out;
}

}  // namespace indicators_core::volatility::variance
