#include "indicators/statistics/cointegration.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::statistics {

namespace {

using velmora_core::kNaN;

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The slopes of hedge_ratio's windows side by side in lanes (a WindowLoop
// kernel over x), each lane the scalar loop of one window: its sums from
// 0.0, oldest bar first, and NaN where the denominator is (nearly) zero. A
// window holding a NaN needs no test of its own: a NaN y makes the
// denominator NaN, a NaN x the numerator, so its slope is NaN as well. The
// y of a window stands as far into y as its x stands into x.
struct HedgeRatios {
  static constexpr bool kRecomputable = true;
  static constexpr std::size_t kVectors = 3;  // four sums a vector
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t window, double* o, const double* x,
                                           const double* y) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const double* t = y + (s - x);
    V sx[L], sy[L], sxy[L], syy[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) sx[j] = sy[j] = sxy[j] = syy[j] = kernels::broadcast<V>(0.0);
    for (std::size_t k = 0; k < window; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V xv = kernels::load<V>(s + k + W * j);
        const V yv = kernels::load<V>(t + k + W * j);
        sx[j] += xv;
        sy[j] += yv;
        sxy[j] += yv * xv;
        syy[j] += yv * yv;
      }
    }
    const V m = kernels::broadcast<V>(static_cast<double>(window));
    const V limit = kernels::broadcast<V>(1e-10);
    const V undefined = kernels::broadcast<V>(kNaN);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V num = m * sxy[j] - sy[j] * sx[j];
      const V den = m * syy[j] - sy[j] * sy[j];
      const V beta = num / den;
      const auto defined = (den > limit) | (den < -limit);
      kernels::store(o + W * j, defined ? beta : undefined);
    }
  }
};

#pragma GCC diagnostic pop

// Least-squares slope of x on y over each window of `window` bars ending at
// i, from window - 1 on; NaN where the window holds a NaN or the
// denominator is (nearly) zero. window <= n.
Series hedge_ratio(SeriesView x, SeriesView y, std::size_t window) {
  const std::size_t n = x.size();
  Series beta(n, kNaN);
  kernels::run_widest<kernels::WindowLoop<HedgeRatios>>(x.data(), n + 1 - window, window, beta.data() + (window - 1),
                                                        x.data(), y.data());
  return beta;
}

}  // namespace

Result<Series> cointegration(SeriesView values1, SeriesView values2, const std::optional<CointegrationConfig>& config) {
  const std::size_t period = config && config->period ? *config->period : kCointegrationPeriod;
  const std::size_t beta_period = config && config->beta_period ? *config->beta_period : kCointegrationBetaPeriod;
  if (period == 0) return fail(InvalidPeriod{0});
  if (beta_period == 0) return fail(InvalidPeriod{0});
  if (auto e = detail::second_length_mismatch(values1, values2)) return std::unexpected(std::move(*e));

  const std::size_t n = values1.size();
  Series out(n, kNaN);
  if (n < std::max(period, beta_period)) return out;

  const Series beta = hedge_ratio(values1, values2, beta_period);
  Series spread(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(beta[i])) spread[i] = values1[i] - beta[i] * values2[i];
  }

  for (std::size_t i = period - 1; i < n; ++i) {
    // The current spread enters unchanged: without it there is no z-score.
    if (std::isnan(spread[i])) continue;
    // The window's spreads that are not NaN, in window order.
    const double* w = spread.data() + (i + 1 - period);
    std::size_t k = 0;
    double sum = 0.0;
    for (std::size_t j = 0; j < period; ++j) {
      if (std::isnan(w[j])) continue;
      sum += w[j];
      ++k;
    }
    if (k < 2) continue;
    const double mean = sum / static_cast<double>(k);
    double squares = 0.0;
    for (std::size_t j = 0; j < period; ++j) {
      if (!std::isnan(w[j])) squares += (w[j] - mean) * (w[j] - mean);
    }
    const double var = squares / static_cast<double>(k - 1);
    if (var > 0.0) out[i] = (spread[i] - mean) / std::sqrt(var);
  }
  return out;
}

}  // namespace indicators_core::statistics
