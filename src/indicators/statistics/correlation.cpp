#include "indicators/statistics/correlation.hpp"

#include <cmath>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/statistics/common.hpp"
#include "indicators/statistics/pair_sums.hpp"

namespace indicators_core::statistics {

namespace {

using velmora_core::kNaN;

// The correlation of one window from its sums over the `count` bars where
// neither value is NaN: NaN for fewer than two bars, 0 for a (nearly)
// constant side; a NaN variance (from an infinite input) fails the test and
// gives NaN.
double correlation_of(double sx, double sy, double sxx, double syy, double sxy, double count) {
  if (count < 2.0) return kNaN;
  const double m = count;
  const double vx = m * sxx - sx * sx;
  const double vy = m * syy - sy * sy;
  if (vx <= 1e-10 || vy <= 1e-10) return 0.0;
  return (m * sxy - sx * sy) / std::sqrt(vx * vy);
}

// The correlations of windows without a NaN from their sums
// (detail::PairSums), through the same scalar formula as the loop below.
struct CleanCorrelations {
  static constexpr bool kSquaresOfX = true;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void write(const detail::PairWindowSums<V, L>& s, std::size_t window, double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const double count = static_cast<double>(window);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      for (std::size_t l = 0; l < W; ++l) {
        o[W * j + l] = correlation_of(s.sx[j][l], s.sy[j][l], s.sxx[j][l], s.syy[j][l], s.sxy[j][l], count);
      }
    }
  }
};

// A window where either side is one number has no variance on that side:
// its correlation is the 0 of a constant side, where the sums' rounding may
// leave a variance above the threshold (at prices of tens and more) and a
// quotient of two noises.
Series level_sides(const double* x, const double* y, std::size_t period, Series& out) {
  if (period < 2) return std::move(out);
  kernels::EqualRun xs;
  kernels::EqualRun ys;
  if (!out.empty() && xs.passed_without_repeats(x, 0, out.size()) && ys.passed_without_repeats(y, 0, out.size())) {
    return std::move(out);
  }
  xs = ys = kernels::EqualRun{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    xs.see(x[i]);
    ys.see(y[i]);
    if (i + 1 >= period && (xs.covers(period) || ys.covers(period)) && out[i] - out[i] == 0.0) out[i] = 0.0;
  }
  return std::move(out);
}

}  // namespace

Result<Series> correlation(SeriesView values1, SeriesView values2, const std::optional<CorrelationConfig>& config) {
  const std::size_t period = velmora_core::setting<&CorrelationConfig::period>(config);
  if (period == 0) return fail(InvalidPeriod{0});
  if (auto e = detail::second_length_mismatch(values1, values2)) return std::unexpected(std::move(*e));

  const std::size_t n = values1.size();
  Series out(n, kNaN);
  if (n < period) return out;
  const double* x = values1.data();
  const double* y = values2.data();
  bool any_nan = false;
  for (std::size_t i = 0; i < n; ++i) any_nan |= std::isnan(x[i]) | std::isnan(y[i]);
  if (!any_nan) {
    using Loop = kernels::WindowLoop<detail::PairSums<CleanCorrelations>>;
    kernels::run_widest<Loop>(x, n + 1 - period, period, out.data() + (period - 1), x, y);
    return level_sides(x, y, period, out);
  }
  // Windows that may pass over bars with a NaN, one at a time.
  for (std::size_t start = 0; start + period <= n; ++start) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    std::size_t count = 0;
    for (std::size_t j = start; j < start + period; ++j) {
      if (std::isnan(x[j]) || std::isnan(y[j])) continue;
      sx += x[j];
      sy += y[j];
      sxx += x[j] * x[j];
      syy += y[j] * y[j];
      sxy += x[j] * y[j];
      ++count;
    }
    out[start + period - 1] = correlation_of(sx, sy, sxx, syy, sxy, static_cast<double>(count));
  }
  return level_sides(x, y, period, out);
}

}  // namespace indicators_core::statistics
