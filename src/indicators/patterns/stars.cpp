/*
 * Slides a three-bar window over the candles and writes a mark on the third bar: +1.0 after a
 * falling first body, -1.0 after a rising one. Each mark needs a small middle body that sits near
 * the first bar's range and a third body that is larger and goes the other way.
 */
#include "indicators/patterns/stars.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::stars {

Result<Series> stars(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                     std::optional<double> body_ratio_threshold, std::optional<double> gap_threshold) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const double r = body_ratio_threshold.value_or(default_body_ratio_threshold);
  const double g = gap_threshold.value_or(default_gap_threshold);
  const std::size_t n = opens.size();
  Series out(n, 0.0);
  // Writing the test as i + 2 < n avoids unsigned underflow, so fewer than three bars leave every
  // value at zero.
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const double o0 = opens[i], c0 = closes[i];
    const double o1 = opens[i + 1], c1 = closes[i + 1];
    const double o2 = opens[i + 2], c2 = closes[i + 2];
    const double b0 = std::fabs(c0 - o0);
    const double b1 = std::fabs(c1 - o1);
    const double b2 = std::fabs(c2 - o2);
    // A star body equal to r * b0 gets past this test but fails small_star. NaN bodies fail both
    // tests, so neither case marks.
    if (b1 > r * b0) continue;
    const bool small_star = b1 < r * b0;
    // With highs[i] at 100 and g at 0.01, the lower edge of the star's body must lie above 99.
    if (o0 > c0 && small_star && c2 > o2 && b2 > b1 && std::fmin(o1, c1) > highs[i] * (1.0 - g)) {
      out[i + 2] = 1.0;
    } else if (c0 > o0 && small_star && o2 > c2 && b2 > b1 && std::fmax(o1, c1) < lows[i] * (1.0 + g)) {
      out[i + 2] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::stars
