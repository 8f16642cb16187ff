#include "indicators/volatility/donchian_channel.hpp"

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::donchian_channel {

Result<BBResult> dc(SeriesView values, std::optional<std::uint32_t> period) {
  if (values.empty()) return computation_error("Closings array cannot be empty");
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();

  BBResult out;
  out.upper = moving_max_internal(values, p);
  out.lower = moving_min_internal(values, p);
  out.middle.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out.middle[i] = (out.upper[i] + out.lower[i]) * 0.5;
  return out;
}

}  // namespace indicators_core::volatility::donchian_channel
