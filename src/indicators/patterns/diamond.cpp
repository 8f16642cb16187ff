#include "indicators/patterns/diamond.hpp"

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::diamond {

namespace {

constexpr std::size_t kSwingLookaround = 1;
constexpr std::size_t kExtraBars = 10;
constexpr std::size_t kMinSwings = 4;

double at(const helpers::LineFit& line, double x) { return line.coefficients[0] * x + line.coefficients[1]; }
double relative_slope(const helpers::LineFit& line) { return line.coefficients[0] / line.mean; }

}  // namespace

Result<Series> diamond_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                double tolerance, double breakout_threshold, bool bottom, std::uint32_t min_points,
                                std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = opens.size();
  const std::size_t span = lookback;
  const std::size_t m = min_points;
  Series out(n, 0.0);
  if (n < span + kExtraBars) return out;

  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, kSwingLookaround);
  if (peaks.size() < kMinSwings || troughs.size() < kMinSwings) return out;

  for (std::size_t i = span; i < n; ++i) {
    // A non-empty window needs lookback >= 2, so i >= 1 below; the guard only
    // keeps the previous-bar reads inside the series.
    if (i == 0) continue;
    const auto p = common::between(peaks, i - span, i);
    const auto t = common::between(troughs, i - span, i);
    if (p.size() < 2 * m || t.size() < 2 * m) continue;
    const std::size_t hp = p.size() / 2;
    const std::size_t ht = t.size() / 2;
    if (hp < m || ht < m || p.size() - hp < m || t.size() - ht < m) continue;

    const helpers::LineFit u1 = helpers::fit_line(p.first(hp), highs);
    const helpers::LineFit d1 = helpers::fit_line(t.first(ht), lows);
    const helpers::LineFit u2 = helpers::fit_line(p.subspan(hp), highs);
    const helpers::LineFit d2 = helpers::fit_line(t.subspan(ht), lows);
    if (!(relative_slope(u1) > tolerance && -tolerance > relative_slope(d1) && -tolerance > relative_slope(u2) &&
          relative_slope(d2) > tolerance)) {
      continue;
    }

    const double x = static_cast<double>(i);
    const double x_prev = static_cast<double>(i - 1);
    if (at(d2, x) >= at(u2, x)) continue;
    if (bottom) {
      if (closes[i - 1] <= at(u2, x_prev) && closes[i] > at(u2, x) * (1.0 + breakout_threshold)) out[i] = 1.0;
    } else {
      if (closes[i - 1] >= at(d2, x_prev) && closes[i] < at(d2, x) * (1.0 - breakout_threshold)) out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::diamond
