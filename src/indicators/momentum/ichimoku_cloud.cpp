#include "indicators/momentum/ichimoku_cloud.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Series average_price_reducer(SeriesView highs, SeriesView lows, std::size_t period) {
  const std::size_t n = highs.size();
  Series out(n, 0.0);
  if (period == 0 || period > n || lows.size() < n) return out;
  // Window extremes ignore NaN; an all-NaN side gives -inf (highs) or +inf
  // (lows), so a window with no value at all gives NaN.
  const Series hh = rolling_max(highs, period);
  const Series ll = detail::rolling_min(lows.first(n), period);
  for (std::size_t i = period - 1; i < n; ++i) out[i] = (hh[i] + ll[i]) * 0.5;
  return out;
}

IchimokuCloudResult ichimoku_cloud(SeriesView highs, SeriesView lows, SeriesView closes,
                                   const std::optional<IchimokuCloudConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || n == 0) return {};
  const std::size_t short_p = detail::period_or(config ? config->short_period : std::nullopt, kIchimokuDefaultShort);
  const std::size_t medium = detail::period_or(config ? config->medium_period : std::nullopt, kIchimokuDefaultMedium);
  const std::size_t long_p = detail::period_or(config ? config->long_period : std::nullopt, kIchimokuDefaultLong);
  const std::size_t close = detail::period_or(config ? config->close_period : std::nullopt, kIchimokuDefaultClose);

  IchimokuCloudResult out;
  out.tenkan = average_price_reducer(highs, lows, short_p);
  out.kijun = average_price_reducer(highs, lows, medium);

  // Leading span A: bars whose base line is still exactly 0.0 project 0.0.
  out.ssa.lead = medium;
  out.ssa.tail.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (out.kijun[i] != 0.0) out.ssa.tail[i] = (out.kijun[i] + out.tenkan[i]) * 0.5;
  }

  out.ssb.lead = medium;
  out.ssb.tail = long_p == 0 ? Series(n, velmora_core::kNaN) : average_price_reducer(highs, lows, long_p);

  out.lagging_span.assign(n, 0.0);
  if (close < n) {
    for (std::size_t i = 0; i + close < n; ++i) out.lagging_span[i] = closes[i + close];
  }
  return out;
}

}  // namespace indicators_core::momentum
