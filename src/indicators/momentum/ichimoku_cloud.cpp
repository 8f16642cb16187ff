#include "indicators/momentum/ichimoku_cloud.hpp"

#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

Series average_price_reducer(SeriesView highs, SeriesView lows, std::size_t period) {
  const std::size_t n = highs.size();
  if (period == 0 || period > n || lows.size() < n) return Series(n, 0.0);
  // Window extremes ignore NaN; an all-NaN side gives -inf (highs) or +inf
  // (lows), so a window with no value at all gives NaN. The extremes of
  // rolling_max and rolling_min (the same folds), a chunk at a time, and
  // their midpoint while they are in cache.
  kernels::FullWindowExtremes<kernels::Greater> highest(highs.data(), n, period,
                                                        -std::numeric_limits<double>::infinity());
  kernels::FullWindowExtremes<kernels::Less> lowest(lows.data(), n, period, std::numeric_limits<double>::infinity());
  Lines<Grown> out(n);
  out.fill(period - 1, 0.0);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    alignas(64) double low[kChunkValues];
    highest.chunk(first, count, dst);
    lowest.chunk(first, count, low);
    for (std::size_t k = 0; k < count; ++k) dst[k] = (dst[k] + low[k]) * 0.5;
  });
  return out.take();
}

IchimokuCloudResult ichimoku_cloud(SeriesView highs, SeriesView lows, SeriesView closes,
                                   const std::optional<IchimokuCloudConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || n == 0) return {};
  const std::size_t short_p = velmora_core::setting<&IchimokuCloudConfig::short_period>(config);
  const std::size_t medium = velmora_core::setting<&IchimokuCloudConfig::medium_period>(config);
  const std::size_t long_p = velmora_core::setting<&IchimokuCloudConfig::long_period>(config);
  const std::size_t close = velmora_core::setting<&IchimokuCloudConfig::close_period>(config);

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
