#include "indicators/volatility/keltner_channel.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::keltner_channel {

Result<BBResult> kc(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();

  const Series atr = rma_internal(tr_internal(highs, lows, closes), p);
  BBResult out;
  out.middle = ema_internal(closes, p);
  out.upper.assign(highs.size(), velmora_core::kNaN);
  out.lower.assign(highs.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < highs.size(); ++i) {
    const double band = 2.0 * atr[i];
    if (std::isnan(out.middle[i]) || std::isnan(band)) continue;
    out.upper[i] = out.middle[i] + band;
    out.lower[i] = out.middle[i] - band;
  }
  return out;
}

}  // namespace indicators_core::volatility::keltner_channel
