#include "indicators/patterns/rounding.hpp"

#include <cmath>
#include <utility>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::rounding {

namespace {

constexpr double kSingular = 1e-12;

}  // namespace

std::array<double, 3> fit_parabola(SeriesView y) {
  if (y.size() < 3) return {0.0, 0.0, 0.0};
  double sx = 0.0, sxx = 0.0, sx3 = 0.0, sx4 = 0.0, sy = 0.0, sxy = 0.0, sxxy = 0.0;
  for (std::size_t k = 0; k < y.size(); ++k) {
    const double x = static_cast<double>(k);
    sx += x;
    sxx += x * x;
    sx3 += x * (x * x);
    sx4 += x * (x * (x * x));
    sy += y[k];
    sxy += x * y[k];
    sxxy += (x * x) * y[k];
  }
  const double count = static_cast<double>(y.size());
  std::array<std::array<double, 3>, 3> m{{{count, sx, sxx}, {sx, sxx, sx3}, {sxx, sx3, sx4}}};
  std::array<double, 3> rhs{sy, sxy, sxxy};

  // Column 0: a later row becomes the pivot only when strictly larger.
  std::size_t pivot = 0;
  for (std::size_t r = 1; r < 3; ++r) {
    if (std::fabs(m[r][0]) > std::fabs(m[pivot][0])) pivot = r;
  }
  std::swap(m[0], m[pivot]);
  std::swap(rhs[0], rhs[pivot]);
  if (std::fabs(m[0][0]) < kSingular) return {0.0, 0.0, 0.0};
  for (std::size_t r = 1; r < 3; ++r) {
    const double f = m[r][0] / m[0][0];
    for (std::size_t c = 0; c < 3; ++c) m[r][c] -= f * m[0][c];
    rhs[r] -= f * rhs[0];
  }

  // Column 1.
  if (std::fabs(m[2][1]) > std::fabs(m[1][1])) {
    std::swap(m[1], m[2]);
    std::swap(rhs[1], rhs[2]);
  }
  if (std::fabs(m[1][1]) < kSingular) return {0.0, 0.0, 0.0};
  const double f = m[2][1] / m[1][1];
  for (std::size_t c = 0; c < 3; ++c) m[2][c] -= f * m[1][c];
  rhs[2] -= f * rhs[1];
  if (std::fabs(m[2][2]) < kSingular) return {0.0, 0.0, 0.0};

  const double a = rhs[2] / m[2][2];
  const double b = (rhs[1] - m[1][2] * a) / m[1][1];
  const double c = (rhs[0] - m[0][1] * b - m[0][2] * a) / m[0][0];
  return {a, b, c};
}

Result<Series> rounding_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 double curvature_tolerance, bool bottom, std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = lookback;
  Series out(n, 0.0);
  if (n < span + 2) return out;
  const double span_f = static_cast<double>(span);

  // A window of one close (lookback 0) at bar 0 has no previous close. The
  // window's curvature matters only on a bar that crosses the midpoint of its
  // first and last closes, so the parabola is fitted on those bars alone.
  for (std::size_t i = (span == 0 ? 1 : span); i < n; ++i) {
    const double mid = (closes[i - span] + closes[i]) * 0.5;
    const bool crossed = bottom ? closes[i - 1] <= mid && closes[i] > mid : closes[i - 1] >= mid && closes[i] < mid;
    if (!crossed) continue;
    const SeriesView window = closes.subspan(i - span, span + 1);
    double sy = 0.0;
    for (double v : window) sy += v;
    const double mean = sy / static_cast<double>(span + 1);
    const double a = fit_parabola(window)[0];
    const double curvature = a * span_f * span_f / mean;
    // A NaN curvature (a zero mean, say) passes both tests.
    if (bottom ? !(curvature < curvature_tolerance) : !(curvature > -curvature_tolerance)) out[i] = bottom ? 1.0 : -1.0;
  }
  return out;
}

}  // namespace indicators_core::patterns::rounding
