#include "indicators/momentum/ultimate_oscillator.hpp"

#include <cmath>

#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

// Buying pressure over true range for one window: 0 where the TR average is
// exactly 0, NaN where it is NaN.
Series pressure_ratio(SeriesView bp, SeriesView tr, std::size_t period) {
  const Series bp_avg = sma_internal(bp, period);
  const Series tr_avg = sma_internal(tr, period);
  Series out(bp.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = tr_avg[i] == 0.0 ? 0.0 : bp_avg[i] / tr_avg[i];
  return out;
}

}  // namespace

Series ultimate_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                           const std::optional<UltimateOscillatorConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  const std::size_t p1 = detail::period_or(config ? config->period1 : std::nullopt, kUltimateDefaultPeriod1);
  const std::size_t p2 = detail::period_or(config ? config->period2 : std::nullopt, kUltimateDefaultPeriod2);
  const std::size_t p3 = detail::period_or(config ? config->period3 : std::nullopt, kUltimateDefaultPeriod3);

  // True low: the smaller of this bar's low and the previous close (the same
  // bar's close on the first bar); a NaN low gives way to the close.
  Series bp(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double low = lows[i];
    const double close = closes[i == 0 ? 0 : i - 1];
    const double true_low = std::isnan(low) || close < low ? close : low;
    bp[i] = closes[i] - true_low;
  }
  const Series tr = tr_internal(highs, lows, closes);

  const Series a1 = pressure_ratio(bp, tr, p1);
  const Series a2 = pressure_ratio(bp, tr, p2);
  const Series a3 = pressure_ratio(bp, tr, p3);
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = (4.0 * a1[i] + 2.0 * a2[i] + a3[i]) * 100.0 / 7.0;
  return out;
}

}  // namespace indicators_core::momentum
