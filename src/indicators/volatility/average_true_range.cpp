#include "indicators/volatility/average_true_range.hpp"

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::average_true_range {

Result<ATRResult> atr(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ATRConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint32_t period = config ? config->period.value_or(ATRConfig::default_period) : ATRConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  ATRResult result;
  result.tr_line = tr_internal(highs, lows, closes);
  result.atr_line = rma_internal(result.tr_line, period);
  return result;
}

}  // namespace indicators_core::volatility::average_true_range
