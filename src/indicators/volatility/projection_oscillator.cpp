#include "indicators/volatility/projection_oscillator.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::projection_oscillator {

namespace {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The slopes of moving_least_square over windows that slide, with the
// positions themselves as the abscissae, side by side in lanes (a
// WindowLoop kernel): each lane sums one window afresh, oldest point first,
// exactly as the scalar loop does. `origin` is the series' first value: the
// abscissa of s[k] is its distance from there (a whole number, exact).
struct IndexSlopes {
  static constexpr bool kRecomputable = true;
  static constexpr std::size_t kVectors = 3;  // four sums and the abscissae a vector
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, const double* origin) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V lanes;
    for (std::size_t l = 0; l < W; ++l) lanes[l] = static_cast<double>(l);
    const double first = static_cast<double>(s - origin);
    V x[L], sx[L], sxx[L], sy[L], sxy[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      x[j] = kernels::broadcast<V>(first + static_cast<double>(W * j)) + lanes;
      sx[j] = sxx[j] = sy[j] = sxy[j] = kernels::broadcast<V>(0.0);
    }
    const V one = kernels::broadcast<V>(1.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V y = kernels::load<V>(s + k + W * j);
        sx[j] += x[j];
        sxx[j] += x[j] * x[j];
        sy[j] += y;
        sxy[j] += x[j] * y;
        x[j] += one;
      }
    }
    const V m = kernels::broadcast<V>(static_cast<double>(p));
    const V limit = kernels::broadcast<V>(1e-10);
    const V zero = kernels::broadcast<V>(0.0);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V d = m * sxx[j] - sx[j] * sx[j];
      const V slope = (m * sxy[j] - sx[j] * sy[j]) / d;
      kernels::store(o + W * j, (d > limit) | (d < -limit) ? slope : zero);
    }
  }
};

#pragma GCC diagnostic pop

// The slopes of moving_least_square(period, x, y) for x = 0, 1, 2, ... (its
// intercepts left out): the prefix sums carried while the window starts at
// position 0, then the sliding windows side by side.
Series index_slopes(std::size_t period, SeriesView y) {
  const std::size_t n = y.size();
  Series out(n);
  const std::size_t growing = std::min(n, period);
  double px = 0.0, pxx = 0.0, py = 0.0, pxy = 0.0;
  for (std::size_t i = 0; i < growing; ++i) {
    const double xi = static_cast<double>(i);
    px += xi;
    pxx += xi * xi;
    py += y[i];
    pxy += xi * y[i];
    const double m = static_cast<double>(i + 1);
    const double d = m * pxx - px * px;
    out[i] = std::fabs(d) > 1e-10 ? (m * pxy - px * py) / d : 0.0;
  }
  if (growing < n) {
    kernels::run_widest<kernels::WindowLoop<IndexSlopes>>(y.data() + 1, n - growing, period, out.data() + growing,
                                                          y.data());
  }
  return out;
}

}  // namespace

velmora_core::PooledVector<std::pair<double, double>> moving_least_square(std::size_t period,
                                                                         std::span<const std::uint64_t> x,
                                                                         SeriesView y) {
  velmora_core::PooledVector<std::pair<double, double>> out;
  out.reserve(y.size());
  // While the window still starts at position 0 its sums are prefix sums: the
  // same additions in the same order as summing the window afresh, so they
  // are carried from one position to the next. Once the window slides, each
  // window is summed afresh, oldest point first.
  double px = 0.0, pxx = 0.0, py = 0.0, pxy = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (i >= x.size()) {
      out.emplace_back(0.0, 0.0);
      continue;
    }
    const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
    const double m = static_cast<double>(i + 1 - first);
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    if (first == 0) {
      const double xi = static_cast<double>(x[i]);
      px += xi;
      pxx += xi * xi;
      py += y[i];
      pxy += xi * y[i];
      sx = px, sxx = pxx, sy = py, sxy = pxy;
    } else {
      for (std::size_t k = first; k <= i; ++k) {
        const double xk = static_cast<double>(x[k]);
        sx += xk;
        sxx += xk * xk;
        sy += y[k];
        sxy += xk * y[k];
      }
    }
    const double d = m * sxx - sx * sx;
    if (std::fabs(d) > 1e-10) {
      const double slope = (m * sxy - sx * sy) / d;
      out.emplace_back(slope, (sy - sx * slope) / m);
    } else {
      out.emplace_back(0.0, 0.0);
    }
  }
  return out;
}

Result<ProjectionOscillatorResult> po(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<std::uint32_t> smooth) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (highs.empty()) return computation_error("Highs, lows, and closings arrays cannot be empty");
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();
  const std::uint32_t s = smooth.value_or(default_smooth);
  if (s == 0) return detail::zero_period_error();

  // The slopes of moving_least_square with the bar indices as abscissae.
  const std::size_t n = highs.size();
  Series projected_high = index_slopes(p, highs);
  Series projected_low = index_slopes(p, lows);
  for (std::size_t i = 0; i < n; ++i) {
    const double index = static_cast<double>(i);
    projected_high[i] = projected_high[i] * index + highs[i];
    projected_low[i] = projected_low[i] * index + lows[i];
  }
  const Series upper = window_max(projected_high, p);
  const Series lower = window_min(projected_low, p);

  ProjectionOscillatorResult out;
  out.po_result.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(upper[i]) || std::isnan(lower[i])) continue;
    const double range = upper[i] - lower[i];
    if (!(std::fabs(range) > 1e-10)) continue;
    out.po_result[i] = (closes[i] - lower[i]) * 100.0 / range;
  }
  out.spo_result = ema_internal(out.po_result, s);
  return out;
}

}  // namespace indicators_core::volatility::projection_oscillator
