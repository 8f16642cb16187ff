#include "indicators/volume/volume_surge.hpp"

#include <algorithm>
#include <memory>

#include "indicators/kernels.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::volume_surge {

namespace {

std::size_t period_of(const std::optional<VolumeSurgeConfig>& config) {
  return velmora_core::setting<&VolumeSurgeConfig::period>(config);
}

// The flags of every bar into out (volume_surge_length slots), written once,
// front to back: the averages of sma_internal formed a chunk at a time
// (no series of them), each bar's flag from its own.
void write_flags(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config, bool* out) {
  const std::size_t n = volume_surge_length(volumes, config);
  if (n == 0) return;
  const std::size_t period = period_of(config);
  const double multiplier = velmora_core::setting<&VolumeSurgeConfig::multiplier>(config);
  // No average is defined for a period of 0 (n < period has no result).
  if (period == 0) {
    std::fill_n(out, n, false);
    return;
  }
  const double* v = volumes.data();
  // A NaN average (before bar period - 1, or of a window that holds a NaN)
  // flags nothing: a comparison with NaN is false.
  const auto flag = [multiplier](double volume, double average) { return volume > average * multiplier; };
  kernels::RunningMean running(period);
  for (std::size_t i = 0; i < period; ++i) running.add(v[i]);
  std::fill_n(out, period - 1, false);
  out[period - 1] = flag(v[period - 1], running.mean());
  alignas(64) double averages[kChunkValues];
  for (std::size_t first = period; first < n;) {
    const std::size_t count = std::min(n - first, kChunkValues);
    detail::window_means(running, v + first, v + first - period, count, averages);
    for (std::size_t k = 0; k < count; ++k) out[first + k] = flag(v[first + k], averages[k]);
    first += count;
  }
}

}  // namespace

std::size_t volume_surge_length(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config) {
  return volumes.size() < period_of(config) ? 0 : volumes.size();
}

std::vector<bool> volume_surge(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config) {
  const std::size_t n = volume_surge_length(volumes, config);
  const auto flags = std::make_unique_for_overwrite<bool[]>(n);
  write_flags(volumes, config, flags.get());
  return std::vector<bool>(flags.get(), flags.get() + n);
}

void volume_surge_into(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config, std::span<bool> out) {
  write_flags(volumes, config, out.data());
}

}  // namespace indicators_core::volume::volume_surge
