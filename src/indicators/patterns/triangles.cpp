/*
 * Marks triangle breakouts bar by bar: swing highs and lows of the whole series are found once,
 * then for each bar from 120 on two LatestSwingLine objects give the resistance and support lines
 * of the trailing window. Their raw slopes pick the triangle kind, and their values at u - 1 and u
 * decide the break.
 */
#include "indicators/patterns/triangles.hpp"

#include <cmath>

#include "indicators/patterns/boundary_lines.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::triangles {

namespace {

constexpr std::size_t kWindow = 120;
constexpr std::size_t kMinBars = 20;
constexpr std::size_t kSwingLookaround = 1;

}  // namespace

Result<Series> triangles(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                         std::optional<std::uint32_t> min_points, std::optional<double> tolerance_opt,
                         std::optional<double> convergence_tolerance) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t points = min_points.value_or(default_min_points);
  const double tolerance = tolerance_opt.value_or(default_tolerance);
  const double convergence = convergence_tolerance.value_or(default_convergence_tolerance);

  const std::size_t n = opens.size();
  Series out(n, 0.0);
  if (n < kMinBars) return out;
  const helpers::IndexList swing_highs = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList swing_lows = helpers::find_troughs_internal(lows, kSwingLookaround);
  // Each line needs at least two swings in the series, and the first judged bar is kWindow, so a
  // series of at most 120 bars stays all zeros.
  if (swing_highs.size() < 2 || swing_lows.size() < 2 || n <= kWindow) return out;

  boundary::LatestSwingLine upper_line(swing_highs, highs, points);
  boundary::LatestSwingLine lower_line(swing_lows, lows, points);
  for (std::size_t u = kWindow; u < n; ++u) {
    const boundary::Line* upper = upper_line.fit(u - kWindow, u);
    const boundary::Line* lower = lower_line.fit(u - kWindow, u);
    if (upper == nullptr || lower == nullptr) continue;
    const double su = upper->slope;
    const double sl = lower->slope;
    // A break needs the previous close on or inside the line and the current close beyond it, so a
    // run of closes outside marks only its first bar.
    const bool up_break = closes[u - 1] <= upper->at(u - 1) && closes[u] > upper->at(u);
    const bool down_break = closes[u - 1] >= lower->at(u - 1) && closes[u] < lower->at(u);
    // Slopes are in price per bar, not relative to price. The tests run in order, so the
    // symmetrical case is reached only with |su| >= tolerance and |sl| >= tolerance, and a matched
    // shape without a break in its direction marks nothing.
    if (std::fabs(su) < tolerance && sl > convergence) {  // ascending
      if (up_break) out[u] = 1.0;
    } else if (std::fabs(sl) < tolerance && su < -convergence) {  // descending
      if (down_break) out[u] = -1.0;
    } else if (su < -convergence && sl > convergence) {  // symmetrical
      if (up_break) {
        out[u] = 1.0;
      } else if (down_break) {
        out[u] = -1.0;
      }
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::triangles
