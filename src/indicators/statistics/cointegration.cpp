#include "indicators/statistics/cointegration.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/statistics/common.hpp"
#include "indicators/statistics/pair_sums.hpp"

namespace indicators_core::statistics {

namespace {

using velmora_core::kNaN;

// The z-score of the latest spread of a window from the mean and the squared
// deviations of its k spreads that are not NaN (k >= 2): NaN where they do not
// vary.
double z_score_of(double latest, double mean, double squares, std::size_t k) {
  const double var = squares / static_cast<double>(k - 1);
  return var > 0.0 ? (latest - mean) / std::sqrt(var) : kNaN;
}

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The slopes of hedge_ratio's windows from their sums (detail::PairSums):
// NaN where the denominator is (nearly) zero. A window holding a NaN needs no
// test of its own: a NaN y makes the denominator NaN, a NaN x the numerator,
// so its slope is NaN as well.
struct HedgeRatios {
  static constexpr bool kSquaresOfX = false;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void write(const detail::PairWindowSums<V, L>& s, std::size_t window, double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const V m = kernels::broadcast<V>(static_cast<double>(window));
    const V limit = kernels::broadcast<V>(1e-10);
    const V undefined = kernels::broadcast<V>(kNaN);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V num = m * s.sxy[j] - s.sy[j] * s.sx[j];
      const V den = m * s.syy[j] - s.sy[j] * s.sy[j];
      const V beta = num / den;
      const auto defined = (den > limit) | (den < -limit);
      kernels::store(o + W * j, defined ? beta : undefined);
    }
  }
};

// The z-scores of windows without a NaN side by side
// (kernels::DeviationWindows: each window's mean, then the squares of its
// deviations, oldest first), each from the same scalar formula as the loop
// below.
struct CleanZScores {
  static constexpr bool kRecomputable = true;
  template <class V>
  [[gnu::always_inline]] static void add(V& total, const V& d) {
    total += d * d;
  }
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void write(const double* s, std::size_t window, const V* mean, const V* squares,
                                           double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      for (std::size_t l = 0; l < W; ++l) {
        o[W * j + l] = z_score_of(s[W * j + l + window - 1], mean[j][l], squares[j][l], window);
      }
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
  using Loop = kernels::WindowLoop<detail::PairSums<HedgeRatios>>;
  kernels::run_widest<Loop>(x.data(), n + 1 - window, window, beta.data() + (window - 1), x.data(), y.data());
  return beta;
}

}  // namespace

Result<Series> cointegration(SeriesView values1, SeriesView values2, const std::optional<CointegrationConfig>& config) {
  const std::size_t period = velmora_core::setting<&CointegrationConfig::period>(config);
  const std::size_t beta_period = velmora_core::setting<&CointegrationConfig::beta_period>(config);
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

  // The windows after the last NaN spread side by side; the others one at a
  // time, passing over their NaN spreads.
  std::size_t clean = n;  // the first spread after the last NaN one
  while (clean > 0 && !std::isnan(spread[clean - 1])) --clean;
  const std::size_t first_clean_window = std::max(period - 1, clean + period - 1);
  if (first_clean_window < n) {
    using Loop = kernels::WindowLoop<kernels::DeviationWindows<CleanZScores>>;
    kernels::run_widest<Loop>(spread.data() + (first_clean_window + 1 - period), n - first_clean_window, period,
                              out.data() + first_clean_window);
  }
  for (std::size_t i = period - 1; i < std::min(n, first_clean_window); ++i) {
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
    out[i] = z_score_of(spread[i], mean, squares, k);
  }
  return out;
}

}  // namespace indicators_core::statistics
