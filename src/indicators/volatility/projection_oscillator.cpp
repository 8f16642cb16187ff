#include "indicators/volatility/projection_oscillator.hpp"

#include <cmath>

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::projection_oscillator {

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

  const std::size_t n = highs.size();
  velmora_core::PooledVector<std::uint64_t> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = i;
  const auto fit_high = moving_least_square(p, x, highs);
  const auto fit_low = moving_least_square(p, x, lows);

  Series projected_high(n), projected_low(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double index = static_cast<double>(i);
    projected_high[i] = fit_high[i].first * index + highs[i];
    projected_low[i] = fit_low[i].first * index + lows[i];
  }
  const Series upper = detail::window_max(projected_high, p);
  const Series lower = detail::window_min(projected_low, p);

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
