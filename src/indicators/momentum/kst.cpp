#include "indicators/momentum/kst.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Series kst_roc(SeriesView values, std::size_t lookback) {
  const std::size_t m = values.size();
  Series out(m, velmora_core::kNaN);
  for (std::size_t i = lookback; i < m; ++i) {
    const double p = values[i - lookback];
    if (p != 0.0 && !std::isnan(p)) out[i] = (values[i] - p) / std::fabs(p) * 100.0;
  }
  return out;
}

KSTResult kst(SeriesView prices, const std::optional<KSTConfig>& config) {
  const KSTConfig c = config.value_or(KSTConfig{});
  const std::size_t lookbacks[4] = {detail::period_or(c.roc1_period, 10), detail::period_or(c.roc2_period, 15),
                                    detail::period_or(c.roc3_period, 20), detail::period_or(c.roc4_period, 30)};
  const std::size_t windows[4] = {detail::period_or(c.sma1_period, 10), detail::period_or(c.sma2_period, 10),
                                  detail::period_or(c.sma3_period, 10), detail::period_or(c.sma4_period, 15)};
  const std::size_t signal_period = detail::period_or(c.signal_period, 9);

  const std::size_t m = prices.size();
  KSTResult out;
  out.kst.assign(m, 0.0);
  for (std::size_t k = 0; k < 4; ++k) {
    const Series smoothed = sma_internal(kst_roc(prices, lookbacks[k]), windows[k]);
    // Summed in the order A1 + A2 + A3 + A4 (NaN propagates).
    for (std::size_t i = 0; i < m; ++i) out.kst[i] = k == 0 ? smoothed[i] : out.kst[i] + smoothed[i];
  }
  out.signal = sma_internal(out.kst, signal_period);
  return out;
}

}  // namespace indicators_core::momentum
