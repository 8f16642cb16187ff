#include "indicators/patterns/bump_and_run.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::bump_and_run {

namespace {

constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> bump_and_run(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                            std::uint32_t lead_in_bars, double min_slope, double bump_threshold,
                            std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = lookback;
  const std::size_t lead_in = lead_in_bars;
  Series out(n, 0.0);
  // The lead-in must leave at least five bars of the window for the bump.
  if (n < span + kExtraBars || lead_in + kExtraBars >= span) return out;

  for (std::size_t i = span; i < n; ++i) {
    const std::size_t s = i - span;
    // The same sums, in the same order, as the regression over the flat
    // point list (k, closes[k]) of the lead-in.
    helpers::LineSums sums;
    double total = 0.0;
    for (std::size_t k = s; k < s + lead_in; ++k) {
      sums.add(static_cast<double>(k), closes[k]);
      total += closes[k];
    }
    const helpers::Coefficients line = sums.solve();
    const auto line_at = [&](std::size_t k) { return line[0] * static_cast<double>(k) + line[1]; };
    const double mean = total / static_cast<double>(lead_in);
    const double r = line[0] / mean;
    if (std::fabs(r) < min_slope) continue;

    // The close crossing back through the line, then the bump (the largest
    // distance from the line after the lead-in), which only such a bar
    // needs.
    const double previous = line_at(i - 1);
    const double current = line_at(i);
    double signal = 0.0;
    if (r > 0.0 && closes[i - 1] > previous && closes[i] < current) {
      signal = -1.0;
    } else if (r < 0.0 && closes[i - 1] < previous && closes[i] > current) {
      signal = 1.0;
    }
    if (signal == 0.0) continue;
    double bump = 0.0;
    for (std::size_t j = s + lead_in; j < i; ++j) bump = std::fmax(bump, std::fabs(closes[j] - line_at(j)));
    if (bump / mean < bump_threshold) continue;
    out[i] = signal;
  }
  return out;
}

}  // namespace indicators_core::patterns::bump_and_run
