/*
 * Marks wedge breakouts. Swing highs and lows are found once for the whole series, then for each
 * bar from lookback on LatestSwingLine fits the two boundary lines of the trailing window. Their
 * slopes are divided by the mean fitted price, and a close crossing the lower line of a rising
 * wedge or the upper line of a falling one is marked.
 */
#include "indicators/patterns/wedges.hpp"

#include <algorithm>

#include "indicators/patterns/boundary_lines.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::wedges {

namespace {

constexpr std::size_t kExtraBars = 5;
constexpr std::size_t kSwingLookaround = 1;

}  // namespace

Result<Series> wedges(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<std::uint32_t> min_points, std::optional<double> slope_tolerance,
                      std::optional<std::uint32_t> lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  // A given 0 or 1 becomes 2, while an absent value takes the default 4.
  const std::size_t points = min_points ? std::max(*min_points, smallest_min_points) : default_min_points;
  const double tol = slope_tolerance.value_or(default_slope_tolerance);
  const std::size_t span = lookback.value_or(default_lookback);

  const std::size_t n = opens.size();
  Series out(n, 0.0);
  if (n < span + kExtraBars) return out;
  const helpers::IndexList swing_highs = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList swing_lows = helpers::find_troughs_internal(lows, kSwingLookaround);
  if (swing_highs.size() < points || swing_lows.size() < points) return out;

  boundary::LatestSwingLine upper_line(swing_highs, highs, points);
  boundary::LatestSwingLine lower_line(swing_lows, lows, points);
  for (std::size_t u = span; u < n; ++u) {
    // Window u - L + 1 ..= u - 1 (empty for lookback 0 and 1).
    const boundary::Line* upper = upper_line.fit(u - span + 1, u);
    const boundary::Line* lower = lower_line.fit(u - span + 1, u);
    if (upper == nullptr || lower == nullptr) continue;
    // A zero mean would divide by zero and a negative one would flip the sign of the relative
    // slopes, so such windows are skipped.
    if (upper->mean <= 0.0 || lower->mean <= 0.0) continue;
    const double nu = upper->slope / upper->mean;
    const double nl = lower->slope / lower->mean;
    // Example, tolerance 0.0001: upper slope 0.06 on mean 100 gives 0.0006, lower slope 0.03 on
    // mean 90 about 0.00033. Both exceed the tolerance and the upper is larger, so this counts as
    // rising.
    if (nu > nl && nu > tol && nl > tol) {  // rising wedge
      if (closes[u - 1] >= lower->at(u - 1) && closes[u] < lower->at(u)) out[u] = -1.0;
    } else if (nl > nu && nu < -tol && nl < -tol) {  // falling wedge
      if (closes[u - 1] <= upper->at(u - 1) && closes[u] > upper->at(u)) out[u] = 1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::wedges
