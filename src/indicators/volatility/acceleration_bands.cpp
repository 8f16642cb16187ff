#include "indicators/volatility/acceleration_bands.hpp"

#include <cmath>

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::acceleration_bands {

Result<BBResult> ab(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period,
                    std::optional<double> multiplier) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (highs.empty()) return computation_error("Highs, lows, and closings arrays cannot be empty");
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();
  const double m = multiplier.value_or(default_multiplier);

  const std::size_t n = highs.size();
  Series up_raw(n), low_raw(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double s = highs[i] + lows[i];
    const double factor = std::fabs(s) > 1e-10 ? (highs[i] - lows[i]) / s : 0.0;
    up_raw[i] = (factor * m + 1.0) * highs[i];
    low_raw[i] = (1.0 - factor * m) * lows[i];
  }
  BBResult out;
  out.upper = sma_internal(up_raw, p);
  out.middle = sma_internal(closes, p);
  out.lower = sma_internal(low_raw, p);
  return out;
}

}  // namespace indicators_core::volatility::acceleration_bands
