#include "indicators/patterns/rectangle.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::rectangle {

namespace {

constexpr std::size_t kSwingLookaround = 1;
constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> rectangle(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                         const RectangleOptions& options) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = options.lookback;
  const std::size_t trend_bars = options.trend_bars;
  const std::size_t points = options.min_points;
  Series out(n, 0.0);
  if (n < span + trend_bars + kExtraBars) return out;

  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, kSwingLookaround);
  if (peaks.size() < points || troughs.size() < points) return out;

  swing_window::TrailingFit upper_fit(peaks, highs);
  swing_window::TrailingFit lower_fit(troughs, lows);
  for (std::size_t i = span + trend_bars; i < n; ++i) {
    if (i == 0) continue;  // no previous close
    const auto p = upper_fit.window(i, span);
    const auto t = lower_fit.window(i, span);
    if (p.size() < points || t.size() < points) continue;
    const swing_window::WindowLine& upper = upper_fit.fit(p);
    const swing_window::WindowLine& lower = lower_fit.fit(t);

    // Flatness and spread refuse only on a definite comparison.
    if (std::fabs(upper.relative_slope()) > options.slope_tolerance) continue;
    if (std::fabs(lower.relative_slope()) > options.slope_tolerance) continue;
    const double u = upper.at(i);
    const double l = lower.at(i);
    const double spread = (u - l) / l;
    if (spread < options.min_spread) continue;

    const double base = closes[i - span - trend_bars];
    const double trend = (closes[i - span] - base) / base;
    if (trend > options.min_trend && closes[i - 1] <= u && closes[i] > u) {
      out[i] = 1.0;
    } else if (trend < -options.min_trend && closes[i - 1] >= l && closes[i] < l) {
      out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::rectangle
