#include "indicators/volume/volume_surge.hpp"

#include <cmath>

namespace indicators_core::volume::volume_surge {

std::vector<bool> volume_surge(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config) {
    const std::size_t period = velmora_core::setting<&VolumeSurgeConfig::period>(config);
  const double multiplier = velmora_core::setting<&VolumeSurgeConfig::multiplier>(config);
  const std::size_t n = volumes.size();
  if (n < period) return {};
  const Series average = sma_internal(volumes, period);
  std::vector<bool> out(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = !std::isnan(average[i]) && volumes[i] > average[i] * multiplier;
  }
  return out;
}

}  // namespace indicators_core::volume::volume_surge
