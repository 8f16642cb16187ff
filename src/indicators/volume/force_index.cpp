#include "indicators/volume/force_index.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::force_index {

Series force_index(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config) {
  const std::uint32_t period = velmora_core::setting<&FIConfig::period>(config);
  if (!detail::same_lengths({closes, volumes}) || closes.empty() || period == 0) return {};
  const std::size_t n = closes.size();
  Series force(n);
  force[0] = closes[0] * volumes[0];
  for (std::size_t i = 1; i < n; ++i) force[i] = (closes[i] - closes[i - 1]) * volumes[i];
  return ema_internal(force, period);
}

}  // namespace indicators_core::volume::force_index
