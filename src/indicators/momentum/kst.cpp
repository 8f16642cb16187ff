#include "indicators/momentum/kst.hpp"

#include <array>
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

namespace {

// The defaults of the field table, in its order.
constexpr auto kDefault = [] {
  std::array<std::uint32_t, KSTConfig::fields().size()> out{};
  std::size_t i = 0;
  for (const auto& f : KSTConfig::fields()) out[i++] = f.default_u32();
  return out;
}();

}  // namespace

KSTResult kst(SeriesView prices, const std::optional<KSTConfig>& config) {
  const KSTConfig c = config.value_or(KSTConfig{});
  std::size_t lookbacks[4];
  std::size_t windows[4];
  const std::optional<std::uint32_t>* rocs[4] = {&c.roc1_period, &c.roc2_period, &c.roc3_period, &c.roc4_period};
  const std::optional<std::uint32_t>* smas[4] = {&c.sma1_period, &c.sma2_period, &c.sma3_period, &c.sma4_period};
  for (std::size_t k = 0; k < 4; ++k) {
    lookbacks[k] = detail::period_or(*rocs[k], kDefault[k]);
    windows[k] = detail::period_or(*smas[k], kDefault[4 + k]);
  }
  const std::size_t signal_period = detail::period_or(c.signal_period, kDefault[8]);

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
