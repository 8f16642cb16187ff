#include "indicators/volatility/chandelier_exit.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::chandelier_exit {

Result<CEResult> ce(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (highs.empty()) return computation_error("Highs, lows, and closings arrays cannot be empty");
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();

  const Series atr = rma_internal(tr_internal(highs, lows, closes), p);
  const Series highest = window_max(highs, p);
  const Series lowest = window_min(lows, p);
  const std::size_t n = highs.size();
  CEResult out;
  out.long_stop.assign(n, velmora_core::kNaN);
  out.short_stop.assign(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    const double stop = atr[i] * 3.0;
    if (std::isnan(stop)) continue;
    if (!std::isnan(highest[i])) out.long_stop[i] = highest[i] - stop;
    if (!std::isnan(lowest[i])) out.short_stop[i] = lowest[i] + stop;
  }
  return out;
}

}  // namespace indicators_core::volatility::chandelier_exit
