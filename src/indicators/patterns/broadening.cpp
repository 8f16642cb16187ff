#include "indicators/patterns/broadening.hpp"

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::broadening {

namespace {

constexpr std::size_t kSwingLookaround = 1;
constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> broadening(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                          std::uint32_t min_points, double tolerance, std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = lookback;
  const std::size_t points = min_points;
  Series out(n, 0.0);
  if (n < span + kExtraBars) return out;

  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, kSwingLookaround);
  if (peaks.size() < points || troughs.size() < points) return out;

  swing_window::TrailingFit upper(peaks, highs);
  swing_window::TrailingFit lower(troughs, lows);
  for (std::size_t i = span; i < n; ++i) {
    const auto p = upper.window(i, span);
    const auto t = lower.window(i, span);
    if (p.size() < points || t.size() < points) continue;
    const swing_window::WindowLine& resistance = upper.fit(p);
    const swing_window::WindowLine& support = lower.fit(t);
    // A NaN quotient (an empty window's mean) fails both tests.
    if (!(resistance.relative_slope() > tolerance && support.relative_slope() < -tolerance)) continue;
    if (i == 0) continue;  // no previous close
    const double u = resistance.at(i);
    const double d = support.at(i);
    if (closes[i - 1] <= u && closes[i] > u) {
      out[i] = 1.0;
    } else if (closes[i - 1] >= d && closes[i] < d) {
      out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::broadening
