#include "indicators/patterns/power_of_three.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::power_of_three {

namespace {

constexpr double kMinHeight = 1e-9;

}  // namespace

Result<Series> power_of_three(SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<std::uint32_t> accumulation_period,
                              std::optional<double> accumulation_threshold_opt,
                              std::optional<double> manipulation_threshold,
                              std::optional<std::uint32_t> manipulation_bars) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t a = accumulation_period.value_or(default_accumulation_period);
  const double threshold = accumulation_threshold_opt.value_or(default_accumulation_threshold);
  const double m = manipulation_threshold.value_or(default_manipulation_threshold);
  const std::size_t b = manipulation_bars.value_or(default_manipulation_bars);

  const std::size_t n = highs.size();
  Series out(n, 0.0);
  if (n <= a + b || threshold <= 0.0 || m < 0.0) return out;
  // No manipulation window (B = 0) or no accumulation window (A = 0): no bar
  // can qualify.
  if (a == 0 || b == 0) return out;

  // Trailing extremes ending at bar j over A (accumulation) and B
  // (manipulation) bars; the windows of bar i end at i - B - 1 and i - 1.
  const Series acc_high = window_max(highs, a);
  const Series acc_low = window_min(lows, a);
  const Series man_high = window_max(highs, b);
  const Series man_low = window_min(lows, b);

  for (std::size_t i = a + b; i < n; ++i) {
    const double h = acc_high[i - b - 1];
    const double l = acc_low[i - b - 1];
    if (!std::isfinite(h) || !std::isfinite(l) || !(l > 0.0)) continue;
    const double mid = (h + l) * 0.5;
    if (mid <= 0.0 || h - l < kMinHeight || (h - l) / mid > threshold) continue;
    const double lm = man_low[i - 1];
    const double hm = man_high[i - 1];
    const double c1 = closes[i - 1];
    const double c0 = closes[i];
    if (lm < (1.0 - m) * l && c1 > l && c1 <= h && c0 > h) {
      out[i] = 1.0;
    } else if (hm > (1.0 + m) * h && c1 < h && c1 >= l && c0 < l) {
      out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::power_of_three
