#include "indicators/momentum/larsson.hpp"

#include <cmath>
#include <utility>

#include "core/numeric.hpp"

namespace indicators_core::momentum {

LarssonResult larsson(SeriesView highs, SeriesView lows) {
  const std::size_t n = highs.size();
  Series mid(n);
  for (std::size_t i = 0; i < n; ++i) mid[i] = i < lows.size() ? (highs[i] + lows[i]) * 0.5 : velmora_core::kNaN;

  Series a15 = smma_internal(mid, kLarssonPeriods[0]);
  const Series a19 = smma_internal(mid, kLarssonPeriods[1]);
  const Series a25 = smma_internal(mid, kLarssonPeriods[2]);
  Series a29 = smma_internal(mid, kLarssonPeriods[3]);

  LarssonResult out;
  out.signal.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(a15[i]) || std::isnan(a19[i]) || std::isnan(a25[i]) || std::isnan(a29[i])) continue;
    const bool x = a15[i] < a29[i];
    const bool y = a15[i] < a19[i];
    const bool z = a25[i] < a29[i];
    if (y != x || z != x) {
      out.signal[i] = 1;
    } else if (x) {
      out.signal[i] = 2;
    }
  }
  out.v1 = std::move(a15);
  out.v2 = std::move(a29);
  return out;
}

}  // namespace indicators_core::momentum
